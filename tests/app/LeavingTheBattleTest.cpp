/*
 * Checks that a battle stops when the player turns away from it and goes on only when the player
 * says so. The tests queue SDL events and have the window pump them, so a pause arrives through
 * the window's own event handling and not by a direct call on the battle. The fixture adds the
 * event helpers and a wall-side enemy, whose progress shows whether the fight is really standing
 * still. Queued events have to be pumped before the battle's state is checked.
 */
#include <SDL.h>

#include <cstdlib>

#include "app/WindowedBattle.h"
#include "battle/Wall.h"

using engine::Vec2;

namespace {

class LeavingTheBattle : public WindowedBattleTest {
protected:
    // Only queues the event; the caller pumps, so several events can be handled in one go.
    void push(Uint32 type, Uint8 windowEvent = 0, SDL_Scancode key = SDL_SCANCODE_UNKNOWN) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union: each field is written only for the type it belongs to, or it would
        // overwrite another event's data.
        if (type == SDL_WINDOWEVENT) e.window.event = windowEvent;
        if (type == SDL_KEYDOWN || type == SDL_KEYUP) e.key.keysym.scancode = key;
        SDL_PushEvent(&e);
    }
    void pressKey(SDL_Scancode key) {
        push(SDL_KEYDOWN, 0, key);
        // The release follows at once, so no key stays held into the next step.
        push(SDL_KEYUP, 0, key);
        window_.pumpEvents();
    }
    // An enemy a step from the wall: left alone it strikes within seconds.
    Enemy* enemyAtTheWall() {
        // A wall 200 wide would put the enemy at x = 200 * 0.7 + 30 = 170.
        return bringIn(0, {battle_->getWall()->getContentSize().width * 0.7f + 30, 400});
    }
    float wallLife() const { return battle_->getWall()->getLifeMeter(); }
};

TEST_F(LeavingTheBattle, AWayOfTurningAwayPausesWithThePausePanelUntilThePlayerResumes) {
    // The cases share out the two ways of resuming, so both the button and the Back key are tried.
    enum Resume { kTapResume, kBackKey };
    struct Case {
        const char* what;
        std::function<void()> turnAway;
        Resume resume;
    } cases[] = {
        {"the window loses the focus",
         [this] {
             push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
             window_.pumpEvents();
         },
         kTapResume},
        {"the focus goes and comes back",
         [this] {
             push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
             // Queued behind the loss and handled by the same pump: regaining the focus must not
             // resume the battle.
             push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
             window_.pumpEvents();
         },
         kBackKey},
        {"the app goes to the background and comes back",
         [this] {
             push(SDL_APP_WILLENTERBACKGROUND);
             push(SDL_APP_DIDENTERBACKGROUND);
             h_.frames(30);  // the engine is paused meanwhile
             push(SDL_APP_DIDENTERFOREGROUND);
             window_.pumpEvents();
         },
         kTapResume},
        {"the window is minimised and restored",
         [this] {
             push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
             push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
             window_.pumpEvents();
         },
         kBackKey},
        {"the Back key", [this] { pressKey(SDL_SCANCODE_AC_BACK); }, kBackKey},
        {"Escape", [this] { pressKey(SDL_SCANCODE_ESCAPE); }, kTapResume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One fixture serves all the cases, so the Director is reset and given its renderer again
        // before each new battle.
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->setRenderer(&h_.renderer());
        start({.waves = true});
        Enemy* e = enemyAtTheWall();
        h_.frames(1);
        c.turnAway();
        // Two separate pauses: the engine keeps running so the panel can be worked, while the
        // battle alone stands still.
        EXPECT_FALSE(engine::Director::getInstance()->isPaused());
        EXPECT_TRUE(battle_->isPaused());
        EXPECT_TRUE(hud_->getResumeButton()->isVisible()) << "the pause panel";
        const float life = wallLife();
        const float x = e->getPositionX();
        // Far longer than the enemy needs to strike, so an unharmed wall means a paused battle and
        // not a slow enemy.
        h_.seconds(20);
        EXPECT_FLOAT_EQ(wallLife(), life) << "the wall is left alone";
        EXPECT_FLOAT_EQ(e->getPositionX(), x);

        if (c.resume == kTapResume)
            ASSERT_TRUE(h_.tapNode("resume_button"));
        else
            pressKey(SDL_SCANCODE_AC_BACK);
        EXPECT_FALSE(battle_->isPaused());
        EXPECT_FALSE(hud_->getResumeButton()->isVisible());
        // Stops at the first damage; the limit of 600 frames makes a battle that never resumes
        // fail instead of hanging.
        for (int i = 0; i < 600 && wallLife() >= life; ++i) h_.frames(1);
        EXPECT_LT(wallLife(), life) << "once resumed the fight goes on";
    }
}

// A pause the player made is not undone by the window: losing and regaining the focus leaves it.
TEST_F(LeavingTheBattle, APausedBattleStaysPausedThroughAFocusChange) {
    start();
    ASSERT_TRUE(h_.tapNode("pause_button"));
    ASSERT_TRUE(battle_->isPaused());
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    window_.pumpEvents();
    EXPECT_TRUE(battle_->isPaused());
    EXPECT_TRUE(hud_->getResumeButton()->isVisible());
}

// A new player who looks away before the first lesson finds it over a battle that waited; Back
// closes the lesson like its button and goes back into the fight.
TEST_F(LeavingTheBattle, TheFirstLessonComesOverABattleLeftBeforeIt) {
    start({.newPlayer = true, .waves = true});
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    window_.pumpEvents();
    ASSERT_TRUE(battle_->isPaused());
    // The lesson has to appear during this wait although the battle is paused throughout.
    h_.seconds(8);
    ASSERT_TRUE(hud_->getTutorialLayer()->isVisible());
    EXPECT_TRUE(battle_->isPaused()) << "the lesson does not set the battle going behind it";
    EXPECT_FALSE(hud_->getResumeButton()->isVisible());
    pressKey(SDL_SCANCODE_AC_BACK);
    EXPECT_FALSE(hud_->getTutorialLayer()->isVisible());
    EXPECT_EQ(hud_->getTutorialStep(), 2);
    EXPECT_FALSE(battle_->isPaused());
}

// Once the battle is over nothing pauses it: its dialogs lead on.
TEST_F(LeavingTheBattle, AnEndedBattleIsNotPaused) {
    start();
    battle_->gameOver(true);
    h_.frames(1);
    // Both routes to a pause are tried; pressKey() pumps for itself, the focus loss needs its own
    // pump.
    pressKey(SDL_SCANCODE_AC_BACK);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    window_.pumpEvents();
    EXPECT_FALSE(battle_->isPaused());
    EXPECT_FALSE(hud_->getResumeButton()->isVisible());
    EXPECT_NE(hud_->getEndDialog(), nullptr);
}

}  // namespace
