#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/GameRunner.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/DesktopApp.h"
#include "engine/scene/Director.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "support/GameHarness.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

void push(const std::vector<Uint32>& types) {
    for (Uint32 type : types) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
}

// The game in a window (SDL's dummy driver) wired to the application object as the game wires it,
// with the lifecycle events pushed through SDL from another thread, as the phone's activity does.
TEST(LifecycleTest, TheGameThreadPausesCancelsTheTouchSavesAndResumesWithNoStepBetween) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    GameHarness h;
    DesktopApp window;
    ASSERT_TRUE(window.open({})) << window.error();
    AppDelegate app(h.game());
    connectWindowEvents(window, app);
    ASSERT_TRUE(app.applicationDidFinishLaunching("menu"));

    // Saved means in the database file itself, as a power cut would leave it: a copy of that file
    // alone, without its journal, has the value.
    const std::string save = Database::getInstance().path();
    const std::string copy = h.dataDir() + "/copy.db";
    auto saved = [&] {
        std::error_code ec;
        fs::copy_file(save, copy, fs::copy_options::overwrite_existing, ec);
        Database db;
        db.open(copy);
        const bool has = SettingsStore(db).hasKey("earned just before");
        db.close();
        fs::remove(copy, ec);
        fs::remove(copy + "-wal", ec);
        fs::remove(copy + "-shm", ec);
        return has ? "saved" : "not saved";
    };

    const std::thread::id game = std::this_thread::get_id();
    std::vector<std::string> order;
    std::vector<std::thread> activity;
    auto note = [&](const std::string& what) {
        order.push_back(what + " (" + saved() + (std::this_thread::get_id() == game ? ")" : ", elsewhere)"));
    };
    const int sink = addLogSink([&](const std::string& line) {
        if (line == "engine: paused") {
            note("paused");
            // The activity comes back at once; its events wait in the queue.
            activity.emplace_back(
                push, std::vector<Uint32>{SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND});
        }
        if (line == "engine: resumed") note("resumed");
    });
    auto* finger = EventListenerTouchOneByOne::create();
    finger->onTouchBegan = [](Touch*, Event*) { return true; };
    finger->onTouchCancelled = [&](Touch*, Event*) { note("touch cancelled"); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(finger, -1);

    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = down.button.y = 100;
    SDL_PushEvent(&down);
    window.run(
        [&](std::uint64_t step) {
            order.push_back("step " + std::to_string(step));
            if (step != 1) return;
            h.game().settings().setBoolForKey("earned just before", true);
            std::thread t(push, std::vector<Uint32>{SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND});
            t.join();  // queued while the game's thread is mid-frame
        },
        {}, 3);
    for (std::thread& t : activity) t.join();
    removeLogSink(sink);

    const std::vector<std::string> expected = {
        "step 0", "step 1", "paused (not saved)", "touch cancelled (not saved)", "resumed (saved)", "step 2",
    };
    EXPECT_EQ(order, expected);
    Director::getInstance()->reset();
}

}  // namespace
