// The game played with a controller alone and with the keyboard alone, through SDL as a player's
// hands would come: SDL's own virtual game controller, and key events in SDL's queue, taken by the
// window as its loop takes them. No touch of the test's own reaches the game.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/WindowedBattle.h"
#include "battle/Enemy.h"
#include "engine/scene/Director.h"
#include "engine/testing/NodeDump.h"
#include "engine/ui/FocusNavigator.h"
#include "scenes/LandingPage.h"
#include "scenes/MenuScene.h"
#include "support/VirtualController.h"

using engine::Vec2;

namespace {

class PadAndKeys : public WindowedBattleTest {
protected:
    void SetUp() override {
        // The dummy window never has the focus: the controller's events must come all the same.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        WindowedBattleTest::SetUp();
    }
    void TearDown() override {
        if (pad_ >= 0) SDL_JoystickDetachVirtual(pad_);
        engine::ui::FocusNavigator::getInstance().uninstall();
        WindowedBattleTest::TearDown();
    }

    // One frame as the window's loop runs it: SDL's events first, then the game's step.
    void frame() {
        window_.pumpEvents();
        h_.frames(1);
    }
    void plugInPad() {
        pad_ = kobar::test::attachVirtualController();
        ASSERT_GE(pad_, 0) << SDL_GetError();
        window_.pumpEvents();  // SDL announces it; the window opens it
        stick_ = kobar::test::openedController(pad_);
        ASSERT_NE(stick_, nullptr);
    }
    void padButton(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(stick_, b, down); }
    void padAxis(SDL_GameControllerAxis a, float v) {
        SDL_JoystickSetVirtualAxis(stick_, a, static_cast<Sint16>(std::clamp(v, -1.0f, 1.0f) * 32767));
    }
    void padTap(SDL_GameControllerButton b) {
        padButton(b, true);
        frame();
        padButton(b, false);
        frame();
    }
    void key(SDL_Scancode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = k;
        SDL_PushEvent(&e);
    }
    void keyTap(SDL_Scancode k) {
        key(k, true);
        frame();
        key(k, false);
        frame();
    }

    // What a player looks at: the living enemy nearest the wall, and where on it to aim.
    std::optional<Vec2> target() const {
        const Enemy* nearest = nullptr;
        for (const Enemy* e : battle_->getEnemies()) {
            const int s = e->getState();
            if (s != Enemy::MOVING && s != Enemy::ATTACKING && s != Enemy::FREEZE && s != Enemy::BEWITCHED)
                continue;
            if (!nearest || e->getPositionX() < nearest->getPositionX()) nearest = e;
        }
        if (!nearest) return std::nullopt;
        const engine::Rect r = nearest->getRect();
        return Vec2{r.getMidX(), r.getMidY()};
    }
    bool won() { return levelAt(1, 1)->isCompleted(); }
    static std::string runningScene() {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s ? engine::sceneName(*s) : "none";
    }

    // Plays the battle to its end with `steer(dx, dy, firing)` each frame (the sight's way to the
    // target, and whether to keep shooting) and `pick()` to drop the ice when it is charged.
    void playToTheEnd(const std::function<void(float dx, float dy, bool fire)>& steer,
                      const std::function<void()>& pick) {
        for (int f = 0; f < 60 * 240 && !battle_->isGameOver(); ++f) {
            const std::optional<Vec2> aim = target();
            const Vec2 sight = hud_->getSight()->getTouchPoint();
            if (aim) {
                steer(aim->x - sight.x, aim->y - sight.y, true);
                if (hud_->isCharged(0) && aim->x < 1200) pick();
            } else {
                steer(0, 0, false);
            }
            frame();
        }
    }

    int pad_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

TEST_F(PadAndKeys, ABattleWonWithTheControllerAlone) {
    plugInPad();
    start({.waves = true});
    engine::ui::FocusNavigator::getInstance().install();
    bool pulled = false;
    playToTheEnd(
        [&](float dx, float dy, bool fire) {
            // The stick pushed the target's way, less as the sight closes in; the trigger held.
            padAxis(SDL_CONTROLLER_AXIS_LEFTX, dx / 150);
            padAxis(SDL_CONTROLLER_AXIS_LEFTY, -dy / 150);  // SDL's stick grows downwards
            if (fire != pulled) padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, fire ? 1.0f : 0.0f);
            pulled = fire;
        },
        [&] { padTap(SDL_CONTROLLER_BUTTON_LEFTSHOULDER); });
    EXPECT_TRUE(battle_->isGameOver());
    EXPECT_TRUE(won()) << "wall left: " << battle_->getGameWallMeter();
    EXPECT_GT(battle_->getShotsFired(), 10);
    EXPECT_GT(hud_->getPowerUpsUsed(), 0) << "the shoulder button dropped the ice where the sight was";
    EXPECT_TRUE(hud_->getSight()->isShowing());
}

TEST_F(PadAndKeys, ABattleWonWithTheKeyboardAlone) {
    start({.waves = true});
    engine::ui::FocusNavigator::getInstance().install();
    // Held arrows, as a player holds them: down while far off, let go when close.
    bool held[4] = {};  // left, right, down, up
    const SDL_Scancode arrows[4] = {SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN,
                                    SDL_SCANCODE_UP};
    bool space = false;
    playToTheEnd(
        [&](float dx, float dy, bool fire) {
            const bool want[4] = {dx<-20, dx> 20, dy<-20, dy> 20};
            for (int i = 0; i < 4; ++i)
                if (want[i] != held[i]) key(arrows[i], held[i] = want[i]);
            if (fire != space) key(SDL_SCANCODE_SPACE, space = fire);
        },
        [&] { keyTap(SDL_SCANCODE_1); });
    EXPECT_TRUE(battle_->isGameOver());
    EXPECT_TRUE(won()) << "wall left: " << battle_->getGameWallMeter();
    EXPECT_GT(battle_->getShotsFired(), 10);
    EXPECT_GT(hud_->getPowerUpsUsed(), 0) << "the 1 key dropped the ice where the sight was";
}

// In the fight the keys aim and the controller's Start pauses; on the pause panel the focus takes
// the keys (the sight hides and stays where it was), and its button resumes.
TEST_F(PadAndKeys, PausedTheKeysWorkThePanelNotTheSight) {
    plugInPad();
    start();
    engine::ui::FocusNavigator& focus = engine::ui::FocusNavigator::getInstance();
    focus.install();
    padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.8f);  // the sight shows and moves
    for (int i = 0; i < 10; ++i) frame();
    padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    frame();
    ASSERT_TRUE(hud_->getSight()->isVisible());
    const Vec2 sight = hud_->getSight()->getTouchPoint();
    padTap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(battle_->isPaused());
    EXPECT_FALSE(hud_->getSight()->isVisible()) << "not drawn over the pause panel";
    padTap(SDL_CONTROLLER_BUTTON_START);  // Back on the panel resumes
    ASSERT_FALSE(battle_->isPaused());
    EXPECT_TRUE(hud_->getSight()->isVisible()) << "back where it was";
    EXPECT_EQ(hud_->getSight()->getTouchPoint(), sight);

    padTap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(battle_->isPaused());
    const int shots = battle_->getShotsFired();
    keyTap(SDL_SCANCODE_UP);
    ASSERT_NE(focus.focused(), nullptr);
    EXPECT_EQ(focus.focused(), hud_->getResumeButton());
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(hud_->getSight()->getTouchPoint(), sight);
    padTap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(battle_->isPaused());
    EXPECT_EQ(battle_->getShotsFired(), shots) << "pressing resume shot nothing";
}

// A menu worked by the keyboard and by the controller: down to the armoury, in, and back out; the
// landing page's focus starts on its main button.
TEST_F(PadAndKeys, TheMenusWorkedByTheKeysAndTheController) {
    plugInPad();
    struct Case {
        const char* what;
        std::function<void()> down, press, back;
    } cases[] = {
        {"keyboard", [&] { keyTap(SDL_SCANCODE_DOWN); }, [&] { keyTap(SDL_SCANCODE_RETURN); },
         [&] { keyTap(SDL_SCANCODE_ESCAPE); }},
        {"controller", [&] { padTap(SDL_CONTROLLER_BUTTON_DPAD_DOWN); },
         [&] { padTap(SDL_CONTROLLER_BUTTON_A); }, [&] { padTap(SDL_CONTROLLER_BUTTON_B); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->setRenderer(&h_.renderer());
        engine::Director::getInstance()->runWithScene(MenuScene::createScene(h_.game()));
        h_.seconds(1);
        engine::ui::FocusNavigator& focus = engine::ui::FocusNavigator::getInstance();
        focus.install();
        c.down();  // shows the focus, on the start button in the middle
        ASSERT_NE(focus.focused(), nullptr);
        EXPECT_EQ(focus.focused()->getName(), "StartBtn");
        c.down();
        ASSERT_NE(focus.focused(), nullptr);
        EXPECT_EQ(focus.focused()->getName(), "StoreBtn");
        c.press();
        h_.seconds(1);
        EXPECT_EQ(runningScene(), "Market") << "the armoury opened";
        c.back();
        h_.seconds(1);
        EXPECT_EQ(runningScene(), "MenuScene") << "back in the menu";
        // The next screen takes the focus as it comes: the landing page on its play button, though
        // the armoury's is nearer the middle.
        engine::Director::getInstance()->pushScene(LandingPage::createScene(h_.game()));
        h_.seconds(1);
        ASSERT_NE(focus.focused(), nullptr);
        EXPECT_EQ(focus.focused()->getName(), "play_button");
    }
}

}  // namespace
