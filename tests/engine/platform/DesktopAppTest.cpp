#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/DesktopApp.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/VirtualController.h"

using namespace engine;

namespace {

struct Seen {
    std::string what;
    Vec2 at;
};

// A window on SDL's dummy video driver (the test environment sets it) with listeners that record
// every touch phase and key the director's dispatcher delivers.
class DesktopAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);  // a window without a display, unless one was chosen
        // The dummy window never has the focus: controller events must come all the same.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        Director::getInstance()->reset();
        DesktopOptions o;
        o.width = 960;
        o.height = 540;
        ASSERT_TRUE(app_.open(o)) << app_.error();
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [this](Touch* t, Event*) {
            seen_.push_back({"began", t->getLocation()});
            return true;
        };
        touch->onTouchMoved = [this](Touch* t, Event*) { seen_.push_back({"moved", t->getLocation()}); };
        touch->onTouchEnded = [this](Touch* t, Event*) { seen_.push_back({"ended", t->getLocation()}); };
        touch->onTouchCancelled = [this](Touch* t, Event*) {
            seen_.push_back({"cancelled", t->getLocation()});
        };
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](EventKeyboard::KeyCode c, Event*) {
            seen_.push_back({"press " + std::to_string(int(c)), {}});
        };
        keys->onKeyReleased = [this](EventKeyboard::KeyCode c, Event*) {
            seen_.push_back({"release " + std::to_string(int(c)), {}});
        };
        auto* d = Director::getInstance()->getEventDispatcher();
        d->addEventListenerWithFixedPriority(touch, 1);
        d->addEventListenerWithFixedPriority(keys, 1);
    }
    void TearDown() override { Director::getInstance()->reset(); }

    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
            e.motion.state = button == SDL_BUTTON_LEFT ? SDL_BUTTON_LMASK : 0;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        app_.handleEvent(e);
    }
    void finger(Uint32 type, SDL_FingerID id, float fx, float fy) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = fx;
        e.tfinger.y = fy;
        app_.handleEvent(e);
    }
    void key(Uint32 type, SDL_Scancode sc, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat;
        app_.handleEvent(e);
    }

    DesktopApp app_;
    std::vector<Seen> seen_;
};

// What SDL's Android side reads when the window opens: the Back key trapped, the screen turned to
// either landscape only (else a resizable window turns to every orientation).
TEST_F(DesktopAppTest, TheWindowAsksThePhoneForBackAndLandscape) {
    const char* orientations = SDL_GetHint(SDL_HINT_ORIENTATIONS);
    ASSERT_NE(orientations, nullptr);
    EXPECT_STREQ(orientations, "LandscapeLeft LandscapeRight");
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, SDL_FALSE));
}

TEST_F(DesktopAppTest, LeftMouseIsOneTouchInDesignPointsWithYUp) {
    EXPECT_EQ(Director::getInstance()->getFrameSize(), Size(960, 540));
    mouse(SDL_MOUSEBUTTONDOWN, 0, 0);
    mouse(SDL_MOUSEMOTION, 480, 270);
    mouse(SDL_MOUSEMOTION, 480, 270);  // no movement, no event
    mouse(SDL_MOUSEBUTTONUP, 960, 540);
    mouse(SDL_MOUSEMOTION, 100, 100);  // button up: not a drag
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0].what, "began");
    EXPECT_EQ(seen_[0].at, Vec2(0, 1080));
    EXPECT_EQ(seen_[1].what, "moved");
    EXPECT_EQ(seen_[1].at, Vec2(960, 540));
    EXPECT_EQ(seen_[2].what, "ended");
    EXPECT_EQ(seen_[2].at, Vec2(1920, 0));
}

TEST_F(DesktopAppTest, OtherButtonsAndMadeUpMouseEventsAreNotTouches) {
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    EXPECT_TRUE(seen_.empty());
}

TEST_F(DesktopAppTest, OnlyTheFirstFingerCounts) {
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger while the first is down
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10);     // and the mouse
    finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 8, 0.8f, 0.8f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0].what, "began");
    EXPECT_EQ(seen_[0].at, Vec2(480, 540));
    EXPECT_EQ(seen_[1].at, Vec2(960, 540));
    EXPECT_EQ(seen_[2].what, "ended");
    EXPECT_EQ(seen_[2].at, Vec2(960, 810));
    // Once it lifted, the next finger is the touch.
    finger(SDL_FINGERDOWN, 8, 0.0f, 0.0f);
    EXPECT_EQ(seen_.back().what, "began");
}

TEST_F(DesktopAppTest, LosingTheWindowCancelsTheTouch) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    app_.handleEvent(e);
    mouse(SDL_MOUSEBUTTONUP, 100, 100);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[1].what, "cancelled");
}

// Focus changes queued in SDL reach the focus hook when the loop takes its events, the touch
// cancelled first; they neither pause the director nor count as the background.
TEST_F(DesktopAppTest, FocusChangesReachTheHookAfterTheTouchIsCancelled) {
    std::vector<std::string> calls;
    app_.setFocusHook([&](bool focused) {
        calls.push_back(std::string(focused ? "gained" : "lost") + " after " +
                        (seen_.empty() ? "nothing" : seen_.back().what));
    });
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
    EXPECT_TRUE(calls.empty()) << "queued, not filtered";
    app_.pumpEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{"lost after cancelled", "gained after cancelled"}));
    EXPECT_FALSE(Director::getInstance()->isPaused());
    EXPECT_FALSE(app_.isInBackground());
}

TEST_F(DesktopAppTest, TheKeysThatWorkTheScreensAndTheBattle) {
    using Key = EventKeyboard::KeyCode;
    const std::pair<SDL_Scancode, Key> keys[] = {
        {SDL_SCANCODE_LEFT, Key::KEY_LEFT_ARROW}, {SDL_SCANCODE_RIGHT, Key::KEY_RIGHT_ARROW},
        {SDL_SCANCODE_UP, Key::KEY_UP_ARROW},     {SDL_SCANCODE_DOWN, Key::KEY_DOWN_ARROW},
        {SDL_SCANCODE_RETURN, Key::KEY_ENTER},    {SDL_SCANCODE_KP_ENTER, Key::KEY_ENTER},
        {SDL_SCANCODE_SPACE, Key::KEY_SPACE},     {SDL_SCANCODE_1, Key::KEY_1},
        {SDL_SCANCODE_KP_4, Key::KEY_4},          {SDL_SCANCODE_F1, Key::KEY_NONE},
    };
    for (auto [scancode, code] : keys) {
        seen_.clear();
        key(SDL_KEYDOWN, scancode);
        key(SDL_KEYDOWN, scancode, true);  // the system's repeat: the engine repeats where it wants to
        key(SDL_KEYUP, scancode);
        const std::string n = std::to_string(int(code));
        const std::vector<std::string> expected =
            code == Key::KEY_NONE ? std::vector<std::string>{}
                                  : std::vector<std::string>{"press " + n, "release " + n};
        std::vector<std::string> got;
        for (const Seen& s : seen_) got.push_back(s.what);
        EXPECT_EQ(got, expected) << SDL_GetScancodeName(scancode);
    }
}

// SDL's own virtual controller, as a pad plugged in: the window opens it when SDL says it came,
// and its buttons and sticks reach the controller listeners, sticks up and right positive.
TEST_F(DesktopAppTest, AControllerPluggedInReachesTheControllerListeners) {
    std::vector<std::string> got;
    auto* pad = EventListenerController::create();
    pad->onButtonPressed = [&](EventController::Button b, Event*) {
        got.push_back("press " + std::to_string(int(b)));
    };
    pad->onButtonReleased = [&](EventController::Button b, Event*) {
        got.push_back("release " + std::to_string(int(b)));
    };
    pad->onAxisMoved = [&](EventController::Axis a, float v, Event*) {
        char text[64];
        std::snprintf(text, sizeof text, "axis %d %.2f", int(a), static_cast<double>(v));
        got.push_back(text);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(pad, 1);

    const int index = kobar::test::attachVirtualController();
    ASSERT_GE(index, 0) << SDL_GetError();
    app_.pumpEvents();  // SDL announces it; the window opens it
    SDL_Joystick* stick = kobar::test::openedController(index);
    ASSERT_NE(stick, nullptr) << "the window opened the controller";
    got.clear();

    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    app_.pumpEvents();
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    app_.pumpEvents();
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -16384);  // SDL's up
    app_.pumpEvents();
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 2000);  // in the dead zone
    app_.pumpEvents();
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    app_.pumpEvents();
    using B = EventController::Button;
    using A = EventController::Axis;
    auto press = [](B b, bool down) {
        return std::string(down ? "press " : "release ") + std::to_string(int(b));
    };
    auto axis = [](A a, double v) {
        char text[64];
        std::snprintf(text, sizeof text, "axis %d %.2f", int(a), v);
        return std::string(text);
    };
    EXPECT_EQ(got,
              (std::vector<std::string>{press(B::A, true), press(B::A, false), press(B::DpadLeft, true),
                                        axis(A::LeftY, 0.5), axis(A::LeftX, 0), axis(A::RightTrigger, 1)}));
    SDL_JoystickDetachVirtual(index);
    app_.pumpEvents();
}

TEST_F(DesktopAppTest, TheWheelScrollsAtThePointerInDesignPoints) {
    std::vector<std::pair<Vec2, float>> scrolls;
    auto* wheel = EventListenerScroll::create();
    wheel->onScroll = [&](EventScroll* e) { scrolls.push_back({e->getLocation(), e->getScrollY()}); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(wheel, 1);
    SDL_WarpMouseInWindow(app_.window(), 480, 135);
    SDL_PumpEvents();
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = -1;  // a notch towards the player
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    app_.handleEvent(e);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    app_.handleEvent(e);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_FLOAT_EQ(scrolls[0].second, -1);
    EXPECT_FLOAT_EQ(scrolls[1].second, 1) << "a flipped wheel is turned back";
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    EXPECT_EQ(scrolls[0].first, Director::getInstance()->convertToDesign(float(mx), float(my)));
}

TEST_F(DesktopAppTest, EscapeBackAndBackspaceKeys) {
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, true);  // auto-repeat
    key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    key(SDL_KEYUP, SDL_SCANCODE_AC_BACK);
    key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE);
    key(SDL_KEYUP, SDL_SCANCODE_A);
    const std::string esc = std::to_string(int(EventKeyboard::KeyCode::KEY_ESCAPE));
    const std::string bs = std::to_string(int(EventKeyboard::KeyCode::KEY_BACKSPACE));
    ASSERT_EQ(seen_.size(), 4u);
    EXPECT_EQ(seen_[0].what, "press " + esc);
    EXPECT_EQ(seen_[1].what, "release " + esc);
    EXPECT_EQ(seen_[2].what, "release " + esc);
    EXPECT_EQ(seen_[3].what, "release " + bs);
}

// On the phone the lifecycle events are queued from the activity's thread while the game's thread
// may be mid-frame. Here another thread pushes them through SDL during a step, as the activity
// would: the game's thread pauses, cancels the held touch, runs the hook and later resumes, in that
// order, and no step runs between the pause and the resume.
TEST_F(DesktopAppTest, LifecycleEventsFromAnotherThreadAreHandledOnTheGameThreadBetweenSteps) {
    Director::getInstance()->runWithScene(Scene::create());
    const std::thread::id game = std::this_thread::get_id();
    std::vector<std::string> order;
    std::vector<std::thread> activity;  // stands in for the activity's thread
    auto send = [](std::vector<Uint32> types) {
        for (Uint32 type : types) {
            SDL_Event e{};
            e.type = type;
            SDL_PushEvent(&e);
        }
    };
    int pushedDuring = -1;
    // Where the held touch stands at each moment: the fixture's listener records its phases.
    auto touch = [&] { return seen_.empty() ? "none" : seen_.back().what; };
    auto onGameThread = [&] {
        return std::this_thread::get_id() == game ? "" : ", OFF THE h_.game() THREAD";
    };
    const int sink = addLogSink([&](const std::string& line) {
        if (line == "engine: paused" || line == "engine: resumed")
            order.push_back(line.substr(8) + " (touch " + touch() + onGameThread() + ")");
    });
    app_.setLifecycleHook([&](bool background) {
        order.push_back(std::string(background ? "background hook" : "foreground hook") + " (touch " +
                        touch() + onGameThread() + ")");
        // Back to the foreground, from the other thread again, while the loop waits.
        if (background)
            activity.emplace_back(
                send, std::vector<Uint32>{SDL_APP_WILLENTERFOREGROUND, SDL_APP_DIDENTERFOREGROUND});
    });
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);  // a finger on the glass as the app leaves
    const auto before = [&](std::uint64_t s) {
        if (s == 2) {
            order.push_back("step 2 begins");
            std::thread t(send, std::vector<Uint32>{SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERBACKGROUND});
            t.join();  // queued mid-frame: this step still runs, the next must not
            pushedDuring = 2;
        } else {
            order.push_back("step " + std::to_string(s));
        }
    };
    std::uint64_t steps = app_.run(before, {}, 4);
    for (std::thread& t : activity) t.join();
    removeLogSink(sink);

    EXPECT_EQ(steps, 4u);
    EXPECT_EQ(pushedDuring, 2);
    const std::vector<std::string> expected = {
        "step 0",
        "step 1",
        "step 2 begins",
        "paused (touch began)",
        "background hook (touch cancelled)",
        "resumed (touch cancelled)",
        "foreground hook (touch cancelled)",
        "step 3",
    };
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(Director::getInstance()->isPaused());
    EXPECT_FALSE(app_.isInBackground());
}

// The filter has let the event through but the game's thread has not taken it yet (it raced the
// end of the poll): the step about to run must not.
TEST_F(DesktopAppTest, ATripToTheBackgroundTheFilterSawStopsTheNextStep) {
    Director::getInstance()->runWithScene(Scene::create());
    std::vector<bool> hooks;
    app_.setLifecycleHook([&](bool background) {
        hooks.push_back(background);
        if (!background) return;
        SDL_Event e{};
        e.type = SDL_APP_DIDENTERFOREGROUND;
        SDL_PushEvent(&e);
    });
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    SDL_PushEvent(&e);                            // the filter sees it...
    SDL_FlushEvent(SDL_APP_WILLENTERBACKGROUND);  // ...and it is not in the queue yet
    std::vector<std::uint64_t> steps;
    std::vector<bool> pausedAtStep;
    app_.run(
        [&](std::uint64_t s) {
            steps.push_back(s);
            pausedAtStep.push_back(Director::getInstance()->isPaused());
        },
        {}, 1);
    EXPECT_EQ(hooks, (std::vector<bool>{true, false}));
    EXPECT_EQ(steps, std::vector<std::uint64_t>{0});
    EXPECT_EQ(pausedAtStep, std::vector<bool>{false}) << "the step ran only after the resume";
}

TEST_F(DesktopAppTest, AGamePausedBeforeTheBackgroundStaysPaused) {
    Director::getInstance()->pause();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    app_.handleEvent(e);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    app_.handleEvent(e);
    EXPECT_TRUE(Director::getInstance()->isPaused());
}

TEST_F(DesktopAppTest, ResizeUpdatesTheFrameSize) {
    SDL_SetWindowSize(app_.window(), 800, 600);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    app_.handleEvent(e);
    int w = 0, h = 0;
    SDL_GetWindowSize(app_.window(), &w, &h);
    EXPECT_EQ(Director::getInstance()->getFrameSize(), Size(float(w), float(h)));
}

TEST_F(DesktopAppTest, RunStepsTheDirectorWithHooksUntilTheLimitOrTheEnd) {
    Director::getInstance()->runWithScene(Scene::create());
    std::vector<std::uint64_t> before, after;
    std::uint64_t n = app_.run([&](std::uint64_t s) { before.push_back(s); },
                               [&](std::uint64_t s) { after.push_back(s); }, 3);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(before, (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_EQ(after, before);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 3u);
    EXPECT_EQ(Director::getInstance()->getRenderer(), app_.renderer());

    // A step that ends the director (or closes the window) stops the loop.
    n = app_.run([&](std::uint64_t s) {
        if (s == 1) Director::getInstance()->end();
    });
    EXPECT_EQ(n, 2u);

    Director::getInstance()->reset();
    Director::getInstance()->setRenderer(app_.renderer());
    Director::getInstance()->runWithScene(Scene::create());
    n = app_.run([&](std::uint64_t s) {
        if (s == 2) app_.quit();
    });
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 2u);
}

TEST_F(DesktopAppTest, WindowCloseStopsTheLoop) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_EQ(app_.run(), 0u);
}

TEST(DesktopAppNoDisplay, FailsWithOneLineThatSuggestsTheWayOut) {
    const char* saved = std::getenv("SDL_VIDEODRIVER");
    std::string keep = saved ? saved : "";
    setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    {
        DesktopApp app;
        EXPECT_FALSE(app.open({}));
        EXPECT_NE(app.error().find("--headless"), std::string::npos) << app.error();
        EXPECT_NE(app.error().find("xvfb-run"), std::string::npos) << app.error();
        EXPECT_EQ(app.error().find('\n'), std::string::npos);
    }
    if (saved)
        setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

// Without a display SDL falls back to a driver that shows nothing; that is no display either.
TEST(DesktopAppNoDisplay, RefusesADriverThatShowsNothingUnlessAskedFor) {
    struct Saved {
        const char* name;
        std::string value;
        bool had;
    } saved[] = {{"SDL_VIDEODRIVER", "", false}, {"DISPLAY", "", false}, {"WAYLAND_DISPLAY", "", false}};
    for (Saved& s : saved) {
        if (const char* v = std::getenv(s.name)) s = {s.name, v, true};
        unsetenv(s.name);
    }
    {
        DesktopApp app;
        if (app.open({})) {
            GTEST_SKIP() << "this machine has a display SDL can reach without X or Wayland";
        } else {
            EXPECT_NE(app.error().find("--headless"), std::string::npos) << app.error();
            EXPECT_NE(app.error().find("xvfb-run"), std::string::npos) << app.error();
        }
    }
    for (Saved& s : saved) {
        if (s.had) setenv(s.name, s.value.c_str(), 1);
    }
}

TEST(DesktopAppWindowSize, ParsesWidthByHeight) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {{"1280x720", true, 1280, 720}, {"800X600", true, 800, 600}, {"1280", false, 0, 0},
                 {"x720", false, 0, 0},         {"1280x", false, 0, 0},      {"12a0x720", false, 0, 0},
                 {"-1280x720", false, 0, 0},    {"10x10", false, 0, 0},      {"99999x720", false, 0, 0},
                 {"1280x720x3", false, 0, 0}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(DesktopApp::parseWindowSize(c.text, w, h), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(w, c.w) << c.text;
            EXPECT_EQ(h, c.h) << c.text;
        }
    }
}

// A window fits the screen it opens on: the default is two thirds of the screen at the design's
// shape, an asked size is kept when it fits and shrunk, keeping its shape, when it does not.
TEST(DesktopAppWindowSize, FitsTheScreen) {
    struct Case {
        int askedW, askedH, screenW, screenH, w, h;
    } cases[] = {
        {0, 0, 1920, 1080, 1280, 720},        {0, 0, 2560, 1440, 1707, 960},
        {0, 0, 3840, 2160, 2560, 1440},       {0, 0, 1024, 768, 683, 384},
        {0, 0, 640, 480, 427, 240},           {0, 0, 1080, 1920, 720, 405},
        {960, 540, 1024, 768, 960, 540},      {1280, 720, 640, 480, 640, 360},
        {1200, 1200, 1920, 1080, 1080, 1080}, {64, 64, 1920, 1080, 64, 64},
        {16384, 64, 1920, 1080, 1920, 64},    {0, 0, 0, 0, 64, 64},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        DesktopApp::windowSizeFor(c.askedW, c.askedH, c.screenW, c.screenH, {1920, 1080}, w, h);
        EXPECT_EQ(w, c.w) << c.askedW << "x" << c.askedH << " on " << c.screenW << "x" << c.screenH;
        EXPECT_EQ(h, c.h) << c.askedW << "x" << c.askedH << " on " << c.screenW << "x" << c.screenH;
    }
}

}  // namespace
