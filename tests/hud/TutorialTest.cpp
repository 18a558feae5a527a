/*
 * Tests the tutorial panels of a new player's first battle: when each comes up, that it pauses the
 * battle, and that "got it" resumes it and moves the step from 1 to 2 and then to 0.
 * start({.newPlayer = true}) sets up such a battle, toSevenSeconds() runs it to the first panel,
 * and gotIt() closes the panel and starts the wait for the next. The waits are exact frame counts
 * and depend on the frames start() has already run. The remaining tests cover who gets no panels
 * and the layout of the animated hand.
 */
#include <algorithm>
#include <cmath>

#include "HudFixture.h"
#include "engine/ui/Helper.h"

namespace {
// Seven seconds at 60 frames a second.
constexpr int kSevenSeconds = 420;
// The scene comes on stage in its first frame; the HUD's clock runs from the next.
constexpr int kFirstPanelFrame = kSevenSeconds + 1;
}  // namespace

class Tutorial : public HudTest {
protected:
    // start() has run 8 frames.
    void toSevenSeconds() { h_.frames(kFirstPanelFrame - 8); }
    // A failed ASSERT leaves only this helper, not the calling test, which runs on with the panel
    // still up.
    void gotIt() { ASSERT_TRUE(h_.tapNode("gotit_button")); }

    // A node's content rectangle on the screen.
    static engine::Rect onScreen(const engine::Node* n) {
        // Two opposite corners are converted and then put in order, because a mirrored node swaps
        // them: corners at x = 300 and x = 200 still give a left edge of 200 and a width of 100.
        const engine::Size s = n->getContentSize();
        const engine::Vec2 a = n->convertToWorldSpace({0, 0});
        const engine::Vec2 b = n->convertToWorldSpace({s.width, s.height});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // Frame after frame of a panel's loop, the hand stays off the panel's text.
    void expectTheHandOffTheText(const char* hand, const char* text) {
        engine::Node* layer = hud_->getTutorialLayer();
        engine::Node* h = engine::ui::Helper::seekNodeByName(layer, hand);
        engine::Node* t = engine::ui::Helper::seekNodeByName(layer, text);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(t, nullptr);
        // At the timeline's speed of 0.4, 300 frames play 120 timeline frames. For the first panel
        // that covers the entry from 0 to 15 and the loop from 15 to 65 twice over.
        for (int frame = 0; frame < 300; ++frame, h_.frames(1)) {
            const engine::Rect handBox = onScreen(h), textBox = onScreen(t);
            EXPECT_FALSE(handBox.intersectsRect(textBox))
                << hand << " reaches down to " << handBox.getMinY() << ", the text's top is "
                << textBox.getMaxY() << " (timeline frame " << hud_->getTutorialTimeline()->getCurrentFrame()
                << ")";
        }
    }
};

TEST_F(Tutorial, ANewPlayerGetsBothPanelsSevenSecondsApartEachPausingTheBattle) {
    start({.newPlayer = true});
    EXPECT_TRUE(h_.game().store().getDecision(StoreEngine::kNotNewUser)) << "set at once";
    EXPECT_EQ(hud_->getTutorialStep(), 1);
    engine::Node* layer = hud_->getTutorialLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 35);
    EXPECT_FLOAT_EQ(hud_->getTutorialTimeline()->getTimeSpeed(), 0.4f);

    // With the 8 frames of start() this reaches frame 420, the last one without a panel; the
    // single frame after it brings the panel up.
    h_.frames(kFirstPanelFrame - 9);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(battle_->isPaused());
    h_.frames(1);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(battle_->isPaused());
    engine::ui::Timeline* timeline = hud_->getTutorialTimeline();
    EXPECT_EQ(timeline->getStartFrame(), 15);
    EXPECT_EQ(timeline->getEndFrame(), 65);
    EXPECT_TRUE(timeline->isLooping());
    EXPECT_LT(timeline->getCurrentFrame(), 15) << "the first panel comes in from frame 0";
    // 600 frames at speed 0.4 play 240 timeline frames, several rounds of the loop, so a timeline
    // that ran on past 65 would be caught.
    h_.frames(600);
    EXPECT_GE(timeline->getCurrentFrame(), 15);
    EXPECT_LE(timeline->getCurrentFrame(), 65);
    EXPECT_TRUE(h_.findVisibleNode("panel_shoot"));
    EXPECT_FALSE(h_.findVisibleNode("panel_drag"));

    gotIt();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(battle_->isPaused());
    EXPECT_EQ(hud_->getTutorialStep(), 2);
    // The second wait runs from the tap on "got it" and is 420 frames, not 421, since the scene is
    // already on stage.
    h_.frames(kSevenSeconds - 1);
    EXPECT_FALSE(layer->isVisible());
    h_.frames(1);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(battle_->isPaused());
    EXPECT_EQ(timeline->getStartFrame(), 85);
    EXPECT_EQ(timeline->getEndFrame(), 102);
    EXPECT_GE(timeline->getCurrentFrame(), 70);
    EXPECT_LT(timeline->getCurrentFrame(), 85) << "the second panel comes in from frame 70";
    h_.frames(2);
    EXPECT_TRUE(h_.findVisibleNode("panel_drag"));
    EXPECT_FALSE(h_.findVisibleNode("panel_shoot"));

    gotIt();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(battle_->isPaused());
    EXPECT_EQ(hud_->getTutorialStep(), 0);
    // Long enough for two more panels, so a third one or a repeat would show.
    h_.frames(2 * kSevenSeconds);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(battle_->isPaused());
}

// A panel is the pause panel while it is up: "PAUSED" does not show through it as it fades in, a
// battle the player paused stays paused under it, and "got it" goes back into the fight.
TEST_F(Tutorial, APanelPausesTheBattleInPlaceOfThePausePanel) {
    for (bool pausedFirst : {false, true}) {
        SCOPED_TRACE(pausedFirst ? "paused by the player first" : "running");
        engine::Director::getInstance()->reset();
        start({.newPlayer = true});
        h_.frames(100);
        if (pausedFirst) {
            ASSERT_TRUE(h_.tapNode("pause_button"));
            ASSERT_TRUE(hud_->getResumeButton()->isVisible());
        }
        // Brings the total to frame 421 in both rounds. The panel comes up on time even when the
        // player has paused, so its clock must not stop with the battle.
        h_.frames(kFirstPanelFrame - 8 - 100);
        ASSERT_TRUE(hud_->getTutorialLayer()->isVisible());
        // 30 frames play 12 timeline frames, all within the panel's entry, which ends at 15.
        for (int frame = 0; frame < 30; ++frame, h_.frames(1)) {
            EXPECT_TRUE(battle_->isPaused());
            EXPECT_FALSE(hud_->getResumeButton()->isVisible());
        }
        gotIt();
        EXPECT_FALSE(battle_->isPaused());
        EXPECT_FALSE(hud_->getResumeButton()->isVisible());
        h_.frames(kSevenSeconds);
        ASSERT_TRUE(hud_->getTutorialLayer()->isVisible()) << "the second panel";
        EXPECT_TRUE(battle_->isPaused());
        EXPECT_FALSE(hud_->getResumeButton()->isVisible());
        gotIt();
        EXPECT_FALSE(battle_->isPaused());
    }
}

TEST_F(Tutorial, WhileAPanelIsUpTheFieldTakesNoTouch) {
    start({.newPlayer = true});
    toSevenSeconds();
    ASSERT_TRUE(hud_->getTutorialLayer()->isVisible());
    // A point on the open field, where a tap would otherwise fire an arrow; the silence shows that
    // the panel holds the touch back.
    h_.tap({1500, 300});
    EXPECT_EQ(effects("sound/arrowsound.aac"), 0);
}

TEST_F(Tutorial, AReturningPlayerSeesNoTutorial) {
    start();
    EXPECT_EQ(hud_->getTutorialStep(), 0);
    // The layer is not merely hidden: it is never made, so code that uses it must allow for null.
    EXPECT_EQ(hud_->getTutorialLayer(), nullptr);
    h_.frames(kSevenSeconds + 10);
    EXPECT_FALSE(battle_->isPaused());
}

TEST_F(Tutorial, ASecondBattleShowsNoneEvenIfTheFirstWasLeftBeforeItsPanel) {
    // The first battle, left after a second.
    makePresent(1, 1);
    // The scenes are run directly here rather than through start(), as the test has to replace one
    // battle with another.
    engine::Director::getInstance()->runWithScene(DefenderMain::createScene(h_.game()));
    h_.frames(60);
    auto* first = dynamic_cast<GameHUD*>(Util::hudLayer());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTutorialStep(), 1);
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    // With the 60 frames already played this passes frame 421, when the left battle's panel would
    // have come up.
    h_.frames(kSevenSeconds);
    EXPECT_EQ(h_.log().count("Pause the game..."), 0) << "the left battle's timer went with it";

    // The tutorial was marked as seen when the first battle began, and that mark has to survive
    // the database being reopened.
    h_.reopenDatabase();  // a relaunch
    engine::Director::getInstance()->replaceScene(DefenderMain::createScene(h_.game()));
    h_.frames(kSevenSeconds + 60);
    auto* second = dynamic_cast<GameHUD*>(Util::hudLayer());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getTutorialStep(), 0);
    EXPECT_EQ(second->getTutorialLayer(), nullptr);
    EXPECT_FALSE(dynamic_cast<DefenderMain*>(Util::gameLayer())->isPaused());
}

TEST_F(Tutorial, ABattleThatHasEndedGetsNoMorePanels) {
    start({.newPlayer = true});
    toSevenSeconds();
    gotIt();
    // The battle ends while the second panel is pending, so the end has to cancel the wait and set
    // the step to 0.
    battle_->gameOver(true);
    h_.frames(kSevenSeconds + 10);
    EXPECT_FALSE(hud_->getTutorialLayer()->isVisible());
    EXPECT_EQ(hud_->getTutorialStep(), 0);
    EXPECT_FALSE(battle_->isPaused());
    // The one pause is the first panel's own; a second line would mean a panel had paused the
    // ended battle.
    EXPECT_EQ(h_.log().count("Pause the game..."), 1);
}

TEST_F(Tutorial, TheHandNeverCoversItsLesson) {
    start({.newPlayer = true});
    toSevenSeconds();
    ASSERT_TRUE(hud_->getTutorialLayer()->isVisible());
    expectTheHandOffTheText("tut_hand", "panel_shoot_text");
    gotIt();
    // The second panel has its own hand and text, so it is brought up and checked separately.
    h_.frames(kSevenSeconds);
    ASSERT_TRUE(hud_->getTutorialLayer()->isVisible());
    expectTheHandOffTheText("tut_hand2", "panel_drag_text");
}
