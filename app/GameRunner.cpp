#include "app/GameRunner.h"

#include <SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/DataFolder.h"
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
#include "engine/ui/FocusNavigator.h"
#include "selfplay/SelfPlayer.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// What the game is called where the platform shows it or keeps its files.
constexpr const char* kWindowTitle = "Kobar";
constexpr const char* kDatabaseFileName = "kobar.db";

// A line of the run's own on stdout or stderr, after what the log has gathered: the two keep
// their order in one file.
__attribute__((format(printf, 2, 3))) void say(std::FILE* to, const char* format, ...) {
    flushLog();
    va_list args;
    va_start(args, format);
    std::vfprintf(to, format, args);
    va_end(args);
    std::fflush(to);
}
constexpr const char* kStorageName = "kobar";  // the browser's store of the page's save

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
    // A headless run's log is read afterwards, by tools and tests; a write per line was a good part
    // of its time.
    if (o.headless) bufferLogOutput();
    // What the flags name is read before anything starts: a file that cannot be used stops the run
    // with nothing made, not even the data folder.
    const ResourceRoots resources = findResourceRoots();
    if (resources.roots.empty()) {
        say(stderr, "%s\n", resources.error.c_str());
        return 1;
    }
    FileUtils::getInstance().setSearchPaths(resources.roots);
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
            say(stderr, "--config \"%s\": %s\n", o.configFile.c_str(), why.c_str());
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
                say(stderr, "the shipped tuning: %s\n", why.c_str());
            else
                say(stderr, "--tuning \"%s\": %s\n", o.tuningFile.c_str(), why.c_str());
            return 2;
        }
        Tuning::use(*tuning);
    }
    ScriptRunner script;
    if (!o.scriptFile.empty()) {
        std::string error;
        if (!script.load(o.scriptFile, &error)) {
            say(stderr, "--script \"%s\": %s\n", o.scriptFile.c_str(), error.c_str());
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

    FileUtils::getInstance().setWritablePath(openDataFolder(o.dataDir));
    // On a page the folder lives in the tab's memory: the save comes back from the browser's own
    // storage, which keeps it after every event (a headless run's save is its own, kept nowhere).
    if (!o.headless) BrowserStorage::restore(kStorageName, FileUtils::getInstance().getWritablePath());
    Database::setDefaultFileName(kDatabaseFileName);
    if (!game.save().open(FileUtils::getInstance().getWritablePath() + kDatabaseFileName)) {
        say(stderr, "Cannot open the game database in %s\n",
            FileUtils::getInstance().getWritablePath().c_str());
        return 1;
    }

    auto* director = Director::getInstance();
    std::unique_ptr<AudioEngine> audio;
    std::unique_ptr<Renderer> nullRenderer;
    std::unique_ptr<DesktopApp> window;

    if (o.headless) {
        Clock::useVirtualClock(o.epoch);
#if defined(__GLIBC__)
        // The save's statement journals take and give back some tens of kilobytes at every kill's
        // booking; with no slack at the heap's top each one was a brk to grow it and one to trim it.
        mallopt(M_TOP_PAD, 1 << 20);
#endif
        // Silent, and cheap: nobody reads a headless run's calls, so none are kept.
        auto silent = std::make_unique<RecordingAudioEngine>();
        silent->setRecording(false);
        audio = std::move(silent);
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
            say(stderr, "%s\n", window->error().c_str());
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
        say(stderr, "Cannot write the battle log %s\n", o.battleLog.c_str());
        return 1;
    }
    journal.setBattleLimit(o.battles);
    // A campaign is given up where the player's patience runs out, and ends with its last level,
    // unless it is endless.
    journal.setPatience(o.campaign && !o.endless ? o.player.patience : 0);
    if (o.endless) journal.setLastLevel(0, 0);
    if (!app.applicationDidFinishLaunching(o.startScene)) {
        std::string known;
        for (auto& n : game.scenes().names()) known += " " + n;
        say(stderr, "Unknown scene \"%s\"; known:%s\n", o.startScene.c_str(), known.c_str());
        return 2;
    }
    // The screens' buttons by the keyboard and a controller, as well as by touch.
    ui::FocusNavigator::getInstance().install();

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
        say(stdout, "state hash: %s\n", hash.hex.c_str());
    }
    if (o.textureReport) {
        // What the run's memory is weighed against: every distinct picture it drew, decoded.
        Texture2D::Drawn drawn = Texture2D::drawnSoFar();
        say(stdout, "textures drawn: %zu, decoded bytes: %zu\n", drawn.textures, drawn.bytes);
    }
    AudioEngine::setInstance(nullptr);
    director->reset();
    director->setRenderer(nullptr);
    window.reset();
    game.save().close();
    journal.close();
    return code;
}
