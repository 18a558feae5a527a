#include "app/GameRunner.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/GameDump.h"
#include "app/ResourceRoots.h"
#include "app/StateHash.h"
#include "app/WebPage.h"
#include "common/Tuning.h"
#include "common/TuningReader.h"
#include "core/Game.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/audio/SdlAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/BrowserStorage.h"
#include "engine/platform/DesktopApp.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/SceneScreenshot.h"
#include "engine/storage/Database.h"
#include "engine/testing/ScriptRunner.h"
#include "selfplay/SelfPlayer.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// What the game is called where the platform shows it or keeps its files.
constexpr const char* kWindowTitle = "Kobar";
constexpr const char* kDatabaseFileName = "kobar.db";
constexpr const char* kStorageName = "kobar";  // the browser's store of the page's save
constexpr const char* kPrefOrganisation = "Drelko";
constexpr const char* kPrefApplication = "Kobar";

// The save's folder: the one asked for (made if need be), else the platform's folder for the user's
// data, which SDL makes.
std::string dataDir(const LaunchOptions& o) {
    if (!o.dataDir.empty()) {
        std::error_code ec;
        fs::create_directories(o.dataDir, ec);
        return o.dataDir;
    }
    if (char* pref = SDL_GetPrefPath(kPrefOrganisation, kPrefApplication)) {
        std::string p = pref;
        SDL_free(pref);
        return p;
    }
    return ".";
}

}  // namespace

bool saveScreenshot(const std::string& path) {
    bool ok = saveSceneScreenshot(path);
    if (ok) log("Screenshot written to %s", path.c_str());
    return ok;
}

void connectWindowEvents(DesktopApp& window, AppDelegate& app) {
    window.setLifecycleHook([&app](bool background) {
        if (background)
            app.applicationDidEnterBackground();
        else
            app.applicationWillEnterForeground();
    });
    window.setFocusHook([&app](bool focused) {
        if (!focused) app.applicationDidLoseFocus();
    });
}

int runGame(const LaunchOptions& o) {
    // What the flags name is read before anything starts: a file that cannot be used stops the run
    // with nothing made, not even the data folder.
    FileUtils::getInstance().setSearchPaths(resourceRoots());
    // Every owner of the save declares its table here, before the save opens, so the open checks
    // the whole save at once.
    Game game(Database::getInstance());
    AppDelegate app(game);
    // Whatever way the run ends, what waits in the autorelease pool goes before the game does: the
    // catalogue and the campaign a launch hands to the services, say, when no frame ever ran.
    struct DrainThePool {
        ~DrainThePool() { AutoreleasePool::getInstance().clear(); }
    } drainThePool;
    if (!o.configFile.empty()) {
        // Like --data-dir, a relative name is from the working folder, not among the resources.
        std::error_code ec;
        fs::path config = fs::absolute(o.configFile, ec);
        app.setConfigFile(ec ? o.configFile : config.string());
        std::string why;
        if (!app.loadConfig(&why)) {
            std::fprintf(stderr, "--config \"%s\": %s\n", o.configFile.c_str(), why.c_str());
            return 2;
        }
    }
    // The numbers the game plays with: a bad value in them stops the run here, naming its key.
    {
        std::string why;
        std::error_code ec;
        const std::string path = o.tuningFile.empty() ? std::string(TuningReader::kDefaultPath)
                                                      : fs::absolute(o.tuningFile, ec).string();
        std::optional<Tuning> tuning = TuningReader::read(ec ? o.tuningFile : path, why);
        if (!tuning) {
            if (o.tuningFile.empty())
                std::fprintf(stderr, "the shipped tuning: %s\n", why.c_str());
            else
                std::fprintf(stderr, "--tuning \"%s\": %s\n", o.tuningFile.c_str(), why.c_str());
            return 2;
        }
        Tuning::use(*tuning);
    }
    ScriptRunner script;
    if (!o.scriptFile.empty()) {
        std::string error;
        if (!script.load(o.scriptFile, &error)) {
            std::fprintf(stderr, "--script \"%s\": %s\n", o.scriptFile.c_str(), error.c_str());
            return 2;
        }
    }
    script.setScreenshotter([](const std::string& path) { return saveScreenshot(path); });
    script.setGameDump([&game] { return gameDumpJson(game); });
    pageDumpsWith([&game] { return gameDumpJson(game); });
    // The game goes with this run: the page asks it no more after that.
    struct PageDumpEnds {
        ~PageDumpEnds() { pageDumpsWith({}); }
    } pageDumpEnds;

    FileUtils::getInstance().setWritablePath(dataDir(o));
    // On a page the folder lives in the tab's memory: the save comes back from the browser's own
    // storage, which keeps it after every event (a headless run's save is its own, kept nowhere).
    if (!o.headless) BrowserStorage::restore(kStorageName, FileUtils::getInstance().getWritablePath());
    Database::setDefaultFileName(kDatabaseFileName);
    if (!game.save().open(FileUtils::getInstance().getWritablePath() + kDatabaseFileName)) {
        std::fprintf(stderr, "Cannot open the game database in %s\n",
                     FileUtils::getInstance().getWritablePath().c_str());
        return 1;
    }

    auto* director = Director::getInstance();
    std::unique_ptr<AudioEngine> audio;
    std::unique_ptr<Renderer> nullRenderer;
    std::unique_ptr<DesktopApp> window;

    if (o.headless) {
        Clock::useVirtualClock(o.epoch);
        audio = std::make_unique<RecordingAudioEngine>();  // silent, and cheap
        nullRenderer = std::make_unique<NullRenderer>();
        director->setRenderer(nullRenderer.get());
        director->setDrawEveryFrame(false);
        // No browser window may open from a headless run: the addresses are only logged.
        static RecordingUrlOpener urls;
        UrlOpener::setInstance(&urls);
    } else {
        Clock::useWallClock();
        DesktopOptions wo;
        wo.title = kWindowTitle;
        wo.width = o.windowWidth;
        wo.height = o.windowHeight;
        wo.fullscreen = o.fullscreen;
        window = std::make_unique<DesktopApp>();
        if (!window->open(wo)) {
            std::fprintf(stderr, "%s\n", window->error().c_str());
            return 1;
        }
        connectWindowEvents(*window, app);
        audio = std::make_unique<SdlAudioEngine>();
    }
    AudioEngine::setInstance(audio.get());

    // The game plays itself from outside, through touches, when asked to.
    std::unique_ptr<SelfPlayer> selfPlayer;
    if (o.autoplay)
        selfPlayer =
            std::make_unique<SelfPlayer>(game, SelfPlayOptions{o.campaign, o.player, o.seed, o.adviceFd});
    app.setStartLevel(o.startWorld, o.startLevel);
    app.setStartUpgrades(o.startUpgrades);
    BattleJournal& journal = game.journal();
    if (!o.battleLog.empty() && !journal.open(o.battleLog)) {
        std::fprintf(stderr, "Cannot write the battle log %s\n", o.battleLog.c_str());
        return 1;
    }
    journal.setBattleLimit(o.battles);
    // A campaign is given up where the player's patience runs out.
    journal.setPatience(o.campaign ? o.player.patience : 0);
    if (!app.applicationDidFinishLaunching(o.startScene)) {
        std::string known;
        for (auto& n : game.scenes().names()) known += " " + n;
        std::fprintf(stderr, "Unknown scene \"%s\"; known:%s\n", o.startScene.c_str(), known.c_str());
        return 2;
    }

    std::uint64_t frame = 0;
    auto keepGoing = [&] {
        if (director->hasEnded() || script.quitRequested() || journal.stopRequested()) return false;
        return !o.frames || frame < *o.frames;
    };
    auto beforeFrame = [&] {
        script.beforeFrame(frame);
        return !script.quitRequested();
    };

    if (o.headless) {
        while (keepGoing()) {
            if (!beforeFrame()) break;
            director->mainLoop();
            ++frame;
        }
    } else {
        window->run([&](std::uint64_t) {
            if (!keepGoing() || !beforeFrame()) {
                window->quit();
                return;
            }
            ++frame;
        });
    }

    app.saveCheckpoint();
    int code = script.hadFailure() ? 3 : 0;
    if (!o.screenshotFile.empty() && !director->hasEnded() && !saveScreenshot(o.screenshotFile)) code = 1;
    if (o.stateHash) {
        const GameStateHash hash = gameStateHash(game);
        if (!hash.battle)
            log("state hash: no battle is running; it covers the scene stack and the saved state");
        std::printf("state hash: %s\n", hash.hex.c_str());
        std::fflush(stdout);
    }
    if (o.textureReport) {
        // What the run's memory is weighed against: every distinct picture it drew, decoded.
        Texture2D::Drawn drawn = Texture2D::drawnSoFar();
        std::printf("textures drawn: %zu, decoded bytes: %zu\n", drawn.textures, drawn.bytes);
        std::fflush(stdout);
    }
    AudioEngine::setInstance(nullptr);
    director->reset();
    director->setRenderer(nullptr);
    window.reset();
    game.save().close();
    journal.close();
    return code;
}
