#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/GameScenes.h"
#include "common/SceneFactory.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlAudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/SkeletonDataCache.h"
#include "engine/testing/Harness.h"
#include "engine/testing/NodeDump.h"
#include "engine/text/BitmapFont.h"
#include "selfplay/SelfPlayOptions.h"
#include "support/Files.h"
#include "support/GameHarness.h"

using namespace engine;
using engine::test::readFile;
using engine::test::ScratchDir;
using engine::test::writeFile;
namespace fs = std::filesystem;

namespace {

// The game's resources as a phone holds them: not files at all, but entries only the file layer
// can open (here, memory under a root that no folder has). Whatever the game loads from here it can
// only have read through the file layer.
class MemoryAssets {
public:
    static constexpr const char* kRoot = "assets-in-memory/";

    explicit MemoryAssets(const std::string& folder) {
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                files_[kRoot + fs::relative(e.path(), folder).generic_string()] = readFile(e.path());
    }
    SDL_RWops* open(const std::string& path) {
        auto it = files_.find(path);
        if (it == files_.end()) return nullptr;
        opened.insert(path.substr(std::string(kRoot).size()));
        return SDL_RWFromConstMem(it->second.data(), static_cast<int>(it->second.size()));
    }
    std::size_t size() const { return files_.size(); }

    std::set<std::string> opened;  // names under the root

private:
    std::map<std::string, std::string> files_;
};

// What one scene showed, logged and read: headless, with real sound decoding, the battle playing
// itself so that arrows, kills, power-ups and their effects load too.
struct Visit {
    std::string dump, log, picture, opened;
    bool ran = false;
};

// Runs in a child process, which starts from this process's untouched state: every visit finds
// the engine's caches and the file layer as a fresh launch does.
Visit visit(const std::string& scene, bool fromMemory, const fs::path& out) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const std::string folder = Harness::defaultResourceDir() + "/";
        std::set<std::string> opened;
        std::optional<MemoryAssets> memory;
        if (fromMemory) memory.emplace(folder);
        int code = 1;
        {
            GameHarness h;
            SdlAudioEngine audio;
            audio.waitForDevice();  // open from the first frame, so both visits play the same sounds
            AudioEngine::setInstance(&audio);
            auto& files = FileUtils::getInstance();
            files.setSearchPaths({fromMemory ? MemoryAssets::kRoot : folder});
            files.setOpener([&](const std::string& path) -> SDL_RWops* {
                if (memory) return memory->open(path);
                SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
                if (rw && path.rfind(folder, 0) == 0) opened.insert(path.substr(folder.size()));
                return rw;
            });
            // Whatever this process loaded before (another test of the program) is read again.
            SpriteFrameCache::getInstance().removeSpriteFrames();
            TextureCache::getInstance().removeAllTextures();
            BitmapFont::purgeCache();
            SkeletonDataCache::getInstance().clear();
            AppDelegate app(h.game());
            app.loadConfig();
            h.playItself();
            registerGameScenes(h.game());
            if (app.applicationDidFinishLaunching(scene)) {
                h.seconds(scene == scene_names::kBattle ? 30.0f : 4.0f);
                writeFile(out / "dump", dumpDirector());
                if (h.screenshot((out / "picture.png").string(), 480, 270)) code = 0;
            }
            std::string log;
            for (std::string line : h.log().lines()) {
                const std::string root = fromMemory ? MemoryAssets::kRoot : folder;
                for (auto at = line.find(root); at != std::string::npos; at = line.find(root))
                    line.replace(at, root.size(), "ROOT/");
                log += line + "\n";
            }
            writeFile(out / "log", log);
            AudioEngine::setInstance(nullptr);
        }
        std::string names;
        for (const std::string& n : memory ? memory->opened : opened) names += n + "\n";
        writeFile(out / "opened", names);
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Visit v;
    v.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    v.dump = readFile(out / "dump");
    v.log = readFile(out / "log");
    v.picture = readFile(out / "picture.png");
    v.opened = readFile(out / "opened");
    return v;
}

TEST(ResourceLayerTest, EverySceneLoadsWithResourcesOnlyTheFileLayerCanRead) {
    ASSERT_GT(MemoryAssets(Harness::defaultResourceDir()).size(), 100u);
    std::vector<std::string> scenes;
    {
        GameHarness h;
        registerGameScenes(h.game());
        scenes = h.game().scenes().names();
    }
    ASSERT_GE(scenes.size(), 10u);
    ScratchDir scratch;
    std::set<std::string> read;
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        const Visit expected = visit(scene, false, scratch / (scene + "-folder"));
        const Visit got = visit(scene, true, scratch / (scene + "-memory"));
        ASSERT_TRUE(expected.ran && got.ran);
        // The same scene, drawn the same, from the same files, saying the same.
        EXPECT_EQ(got.dump, expected.dump);
        EXPECT_TRUE(got.picture == expected.picture) << "the scene draws differently";
        EXPECT_EQ(got.opened, expected.opened);
        EXPECT_EQ(got.log, expected.log);
        for (const char* fault : {"not found", "cannot", "couldnt load", "no sound file"})
            EXPECT_EQ(got.log.find(fault), std::string::npos) << got.log;
        std::istringstream names(got.opened);
        for (std::string n; std::getline(names, n);) read.insert(n);
    }
    // Every kind of resource came through the file layer: layouts, sheets, fonts, skeletons,
    // particles, images, sounds and the configuration.
    for (const char* kind :
         {"layouts/", ".plist", ".fnt", ".atlas", "herbert.json", "sound/", ".png", ".jpg"}) {
        bool seen = false;
        for (const std::string& name : read) seen = seen || name.find(kind) != std::string::npos;
        EXPECT_TRUE(seen) << "nothing read of " << kind;
    }
    EXPECT_EQ(read.count("config.json"), 1u);
}

}  // namespace
