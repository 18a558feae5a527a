/*
 * Drives the battle HUD's four power-up slots frame by frame: which slots a level opens, how a
 * slot charges, and how a pick, a drag and a drop end in a strike or in the charge being handed
 * back. The later tests cover the pause buttons, the end of the battle, the balance counters, the
 * wall's bar and the boss alert. A test calls start() first, then usually chargeTo() and
 * bringIn(), and only then sends touches through h_.finger(). Timing is counted in exact frames,
 * 60 to the second, so one more frame between two steps can break an expectation.
 */
#include <algorithm>

#include "HudFixture.h"
#include "battle/Shake.h"
#include "economy/Currency.h"
#include "engine/ui/Helper.h"

using engine::Vec2;

// Adds nothing to HudTest; it names the suite, and the framework builds a fresh fixture object for
// each test.
class Slots : public HudTest {};

// The level code is world * 10 + level, so 1-10 gives 20 and 2-1 gives 21. Those two rows sit on
// either side of a boundary: 20 must still leave the second slot shut, and 21 must open it.
TEST_F(Slots, TheLevelCodeOpensTheSlotsAndTheLocksSayWhichAreShut) {
    struct Case {
        int world, level;
        const char* label;
        bool open[4];
    } cases[] = {
        {1, 1, "1-1", {true, false, false, false}}, {1, 10, "1-10", {true, false, false, false}},
        {2, 1, "2-1", {true, true, false, false}},  {3, 5, "3-5", {true, true, true, false}},
        {4, 1, "4-1", {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows share one fixture object, so the Director is reset before each new battle is
        // started.
        engine::Director::getInstance()->reset();
        start({c.world, c.level});
        EXPECT_EQ(hud_->getLevelCode(), c.world * 10 + c.level);
        EXPECT_EQ(hud_->getLevelLabel()->getString(), c.label);
        // Each row's open[] has four flags and is indexed up to kSlotCount, so a further slot
        // would need longer rows. The lock is looked up from the second slot on; the first is open
        // in every row.
        for (int s = 0; s < GameHUD::kSlotCount; ++s) {
            SCOPED_TRACE(s + 1);
            EXPECT_EQ(hud_->getSlotBar(s)->isEnabled(), c.open[s]);
            if (s > 0) {
                EXPECT_EQ(hud_->getSlotWidget(s)->getChildByName("lock")->isVisible(), !c.open[s]);
            }
        }
    }
}

TEST_F(Slots, InWorldOneOnlyTheIceSlotCanEverBePicked) {
    start({1, 1});
    chargeTo(3, 3602);  // past every threshold
    // The end of a battle stops the HUD's counters, so without this check the slots below could be
    // refused for the wrong reason.
    ASSERT_FALSE(battle_->isGameOver());
    for (int s = 1; s < GameHUD::kSlotCount; ++s) {
        SCOPED_TRACE(s + 1);
        EXPECT_FALSE(hud_->isCharged(s));
        h_.finger().down(slotCentre(s));
        EXPECT_FALSE(hud_->isDragging());
        h_.finger().up(slotCentre(s));
        EXPECT_EQ(hud_->getSlotWidget(s)->getColor(), (engine::Color3B{128, 128, 128}))
            << "a shut slot stays grey";
    }
    // The control: in the same battle, after the same wait, the open slot does accept the touch,
    // so the refusals above come from the locks and not from the charge.
    h_.finger().down(slotCentre(0));
    EXPECT_TRUE(hud_->isDragging());
    EXPECT_EQ(hud_->getSelectedPowerUp(), ICE);
}

// Three events fall on three successive frames, and the test steps through them one at a time: the
// sound at 899, the white slot at 900, the first accepted pick at 901. Moving any threshold by one
// frame fails here.
TEST_F(Slots, TheIceSlotSoundsOnFrame899TurnsWhiteOn900AndCanBePickedFrom901) {
    start();
    const engine::Color3B grey{128, 128, 128}, white{255, 255, 255};
    chargeTo(0, 898);
    EXPECT_EQ(hud_->getSlotWidget(0)->getColor(), grey);
    // The bar is the count as a share of 900, so 898 frames read as about 99.78 percent.
    EXPECT_NEAR(hud_->getSlotBar(0)->getPercent(), 898.0f / 900 * 100, 1e-3);
    EXPECT_EQ(effects("sound/powerupsoundfull.aac"), 0);

    h_.frames(1);  // 899
    EXPECT_EQ(effects("sound/powerupsoundfull.aac"), 1);
    auto calls = h_.audio().callsOf("playEffect");
    ASSERT_FALSE(calls.empty());
    EXPECT_FALSE(calls.back().loop);
    EXPECT_FALSE(calls.back().resolved.empty()) << "the sound is shipped";
    EXPECT_EQ(hud_->getSlotWidget(0)->getColor(), grey);

    h_.frames(1);  // 900: white, but not yet pickable
    EXPECT_EQ(hud_->getSlotWidget(0)->getColor(), white);
    EXPECT_FALSE(hud_->isCharged(0));
    // White alone does not make the slot pickable: at exactly 900 the touch is still refused.
    h_.finger().down(slotCentre(0));
    EXPECT_FALSE(hud_->isDragging());
    h_.finger().up(slotCentre(0));

    h_.frames(1);  // 901
    EXPECT_TRUE(hud_->isCharged(0));
    h_.finger().down(slotCentre(0));
    EXPECT_TRUE(hud_->isDragging());
    EXPECT_EQ(effects("sound/powerupsoundfull.aac"), 1) << "the charge sound plays once";
}

// The counter is zeroed when the finger goes down. A pause in the middle of the drag must then
// neither advance it nor bring the old charge back.
TEST_F(Slots, APickRestartsTheCounterAtOnceAndAPauseLeavesItAtZero) {
    start();
    chargeTo(0, 901);
    const Vec2 at = slotCentre(0);
    h_.finger().down(at);
    ASSERT_TRUE(hud_->isDragging());
    EXPECT_EQ(hud_->getRechargeCounter(0), 0) << "recharging restarts at the pick, not the release";
    EXPECT_EQ(achievementSteps(h_.game().config().iceAchievementId()), 0) << "stepped when it is used";
    EXPECT_TRUE(hud_->getDragIndicator()->isVisible());
    EXPECT_EQ(hud_->getDragIndicator()->getPosition(), at);
    EXPECT_FLOAT_EQ(hud_->getDragIndicator()->getScale(), 4.0f);

    // pauseToggle() acts on ENDED and flips the state, so this call pauses and the same call below
    // resumes.
    hud_->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
    h_.frames(120);
    EXPECT_EQ(hud_->getRechargeCounter(0), 0);
    hud_->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
    h_.frames(10);
    // Exactly the 10 frames since the resume are counted; the 120 paused ones add nothing.
    EXPECT_EQ(hud_->getRechargeCounter(0), 10);
    EXPECT_EQ(hud_->getSlotWidget(0)->getColor(), (engine::Color3B{128, 128, 128}));
}

TEST_F(Slots, ATouchOnAChargedSlotIsNotClaimedWhileThePlayerHasPaused) {
    start();
    // 950 is well past the 901 a pick needs, so the pause is the only thing left that can refuse
    // the touch.
    chargeTo(0, 950);
    hud_->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
    ASSERT_TRUE(hud_->isPaused());
    ASSERT_TRUE(battle_->isPaused());
    h_.finger().down(slotCentre(0));
    EXPECT_FALSE(hud_->isDragging());
    EXPECT_EQ(hud_->getRechargeCounter(0), 950);
    EXPECT_FALSE(hud_->getDragIndicator()->isVisible());
    h_.finger().up(slotCentre(0));
}

TEST_F(Slots, AnUnclaimedTouchGoesOnToTheBattleAndFiresAnArrow) {
    start();
    h_.frames(100);  // the slot is far from charged
    h_.finger().down(slotCentre(0));
    EXPECT_FALSE(hud_->isDragging());
    // The arrow is heard on the touch down, before the finger lifts. A HUD that claimed touches on
    // an uncharged slot would keep the player from shooting there.
    EXPECT_EQ(effects("sound/arrowsound.aac"), 1);
    h_.finger().up(slotCentre(0));
}

// Lifting and cancelling must end the drag alike, or a touch taken away by the system would leave
// the indicator on screen and the ice unused. The third row shows that the HUD's own slots are no
// barrier to a drop.
TEST_F(Slots, LiftingOrLosingTheFingerAnywhereDropsTheIceThere) {
    struct Case {
        const char* how;
        bool cancelled;
        Vec2 drop;
    } cases[] = {
        {"lifted on the field", false, {1200, 500}},
        {"cancelled by the system", true, {1200, 500}},
        {"lifted over the HUD's own slots", false, {560, 132}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        engine::Director::getInstance()->reset();
        // The log is counted at the end of each row, so lines from the row before must not be left
        // in it.
        h_.log().clear();
        start();
        chargeTo(0, 901);
        // One enemy stands 60 from the drop and one 300, on either side of the reach, so the test
        // catches ice that freezes nobody as well as ice that freezes everybody.
        Enemy* near = bringIn(0, c.drop + Vec2{60, 0});
        Enemy* far = bringIn(1, c.drop + Vec2{300, 0});  // beyond the reach of 200
        h_.finger().down(slotCentre(0));
        ASSERT_TRUE(hud_->isDragging());
        h_.finger().move(c.drop);
        EXPECT_EQ(hud_->getDragIndicator()->getPosition(), c.drop);
        if (c.cancelled)
            h_.finger().cancel(c.drop);
        else
            h_.finger().up(c.drop);
        EXPECT_FALSE(hud_->isDragging());
        EXPECT_FALSE(hud_->getDragIndicator()->isVisible());
        EXPECT_EQ(near->getState(), Enemy::FREEZE);
        EXPECT_EQ(far->getState(), Enemy::MOVING);
        EXPECT_TRUE(h_.log().contains("Touch Moved called"));
        EXPECT_EQ(h_.log().count("Touch Ended called"), 2);
    }
}

// A power-up that would strike nothing goes back to its slot, charged, and counts as unused; one
// dropped on the field is used, and steps the slot's achievement.
TEST_F(Slots, APowerUpDroppedWhereItCannotActGoesBackToItsSlotCharged) {
    struct Case {
        const char* where;
        Vec2 drop;
        bool used;
    } cases[] = {
        {"on the top bar", {700, 1040}, false},   {"on the wall's bar, at the top edge", {480, 1080}, false},
        {"off the left edge", {-30, 500}, false}, {"off the right edge", {1960, 500}, false},
        {"below the screen", {900, -10}, false},  {"on the field, just under the top bar", {700, 900}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        engine::Director::getInstance()->reset();
        start();
        chargeTo(0, 950);
        // The drop is clamped into the field to place the enemy: a drop at (700, 1040) puts it at
        // (700, 900), 140 away and so inside the ice's reach of 200. It would freeze if the
        // refused drop struck after all.
        Enemy* under =
            bringIn(0, {std::clamp(c.drop.x, 300.0f, 1800.0f), std::clamp(c.drop.y, 100.0f, 900.0f)});
        // Taken as a baseline, so that only the steps made by this row's drop are compared.
        const int steps = achievementSteps(h_.game().config().iceAchievementId());
        h_.finger().down(slotCentre(0));
        ASSERT_TRUE(hud_->isDragging());
        // The drag lasts 20 frames so that the refund can be told from a plain restore: 950 before
        // the pick plus 20 gives 970, not 950.
        h_.frames(20);
        h_.finger().move(c.drop);
        h_.finger().up(c.drop);
        EXPECT_FALSE(hud_->isDragging());
        EXPECT_EQ(hud_->getPowerUpsUsed(), c.used ? 1 : 0);
        EXPECT_EQ(achievementSteps(h_.game().config().iceAchievementId()) - steps, c.used ? 1 : 0);
        EXPECT_EQ(hud_->isCharged(0), !c.used);
        if (c.used) continue;
        EXPECT_EQ(under->getState(), Enemy::MOVING);
        EXPECT_EQ(hud_->getRechargeCounter(0), 970) << "the charge it had, and the frames of the drag";
        // The refund sets the count at once, but the colour is checked only after the HUD has had
        // a frame to redraw the slot.
        h_.frames(1);
        EXPECT_EQ(hud_->getSlotWidget(0)->getColor(), (engine::Color3B{255, 255, 255}));
        h_.finger().down(slotCentre(0));
        EXPECT_TRUE(hud_->isDragging()) << "and can be picked again at once";
        h_.finger().up({1200, 500});
    }
}

// The steps below add up from the release: 14 + 1 frames to the explosion at 0.25 s, 3 more to see
// the fall ended, then 26 + 1 to the strike at frame 45, which is 0.75 s. Changing one wait shifts
// all the later checks.
TEST_F(Slots, TheFireballFallsExplodesAndStrikesItsOwnDropPointOnTime) {
    start({3, 1});
    const Vec2 drop{1100, 450};
    chargeTo(2, 2101);
    Enemy* target = bringIn(0, drop);
    ASSERT_EQ(target->getState(), Enemy::MOVING);
    h_.finger().down(slotCentre(2));
    ASSERT_EQ(hud_->getSelectedPowerUp(), FIREBALL);
    h_.finger().up(drop);

    engine::ParticleSystem* fire = hud_->getFireballParticles();
    engine::ParticleSystem* boom = hud_->getExplosionParticles();
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(hud_->getDropPoint(), drop);
    EXPECT_TRUE(fire->isActive());
    // The fireball starts 500 to the left of the drop and 50 above a height of 1080; for this drop
    // that is (600, 1130).
    EXPECT_EQ(fire->getPosition(), (Vec2{drop.x - 500, 1080 + 50}));
    EXPECT_FLOAT_EQ(boom->getScale(), 2.0f);
    EXPECT_EQ(fire->getLocalZOrder(), -5);

    h_.frames(14);
    EXPECT_TRUE(fire->isActive());
    EXPECT_EQ(effects("sound/explosion.aac"), 0);
    h_.frames(1);  // 0.25 s: the fireball explodes
    EXPECT_FALSE(fire->isActive());
    EXPECT_TRUE(boom->isActive());
    EXPECT_EQ(boom->getPosition(), drop);
    EXPECT_EQ(effects("sound/explosion.aac"), 1);
    EXPECT_FALSE(h_.audio().callsOf("playEffect").back().resolved.empty()) << "the sound is shipped";
    EXPECT_EQ(target->getState(), Enemy::MOVING) << "the strike comes later";
    h_.frames(3);
    EXPECT_EQ(fire->getPosition(), drop) << "the fall has ended";
    EXPECT_NE(battle_->getPosition(), Vec2{}) << "the battle shakes";

    // Meanwhile the enemy walks off; the strike still lands where the fireball was dropped.
    target->setPosition(drop);
    // This stops at frame 44, one short of the strike, to show that the enemy is still unharmed
    // until then.
    h_.frames(26);
    EXPECT_EQ(target->getState(), Enemy::MOVING);
    h_.frames(1);  // 0.75 s
    EXPECT_FALSE(boom->isActive());
    EXPECT_EQ(target->getState(), Enemy::LIFELESS);
    h_.frames(30);
    EXPECT_EQ(battle_->getPosition(), Vec2{}) << "the shake puts the battle back";
}

TEST_F(Slots, LightningStrikesAtOnceAndShakesTheBattle) {
    start({4, 1});
    const Vec2 drop{1000, 600};
    chargeTo(3, 3601);
    Enemy* target = bringIn(0, drop + Vec2{0, 40});
    h_.finger().down(slotCentre(3));
    ASSERT_EQ(hud_->getSelectedPowerUp(), LIGHTNING);
    h_.finger().up(drop);
    // No frame has run since the release, so the strike must happen inside the touch handler
    // itself, unlike the fireball's.
    EXPECT_EQ(target->getState(), Enemy::LIFELESS);
    h_.frames(2);
    EXPECT_NE(battle_->getPosition(), Vec2{});
    // By 42 frames after the release the battle must be back at exactly the origin; a leftover
    // offset would shift the field for good.
    h_.frames(40);
    EXPECT_EQ(battle_->getPosition(), Vec2{});
    EXPECT_EQ(achievementSteps(h_.game().config().fireballAchievementId()), 0);
}

TEST_F(Slots, ThePauseButtonsToggleTheBattleAndOnlyAFinishedTouchCounts) {
    start();
    h_.frames(10);
    // The handler gets every phase of a touch. Only ENDED may toggle, or one tap would act on its
    // BEGAN and again on its ENDED.
    hud_->pauseToggle(nullptr, GameHUD::TouchEventType::BEGAN);
    hud_->pauseToggle(nullptr, GameHUD::TouchEventType::CANCELLED);
    EXPECT_FALSE(battle_->isPaused());

    ASSERT_TRUE(h_.tapNode("pause_button"));
    EXPECT_TRUE(h_.log().contains("Pause the game..."));
    EXPECT_TRUE(battle_->isPaused());
    EXPECT_TRUE(hud_->isPaused());
    EXPECT_TRUE(hud_->getResumeButton()->isVisible());
    EXPECT_TRUE(hud_->getPauseButton()->isVisible());
    const float counter = hud_->getRechargeCounter(0);
    h_.frames(60);
    EXPECT_EQ(hud_->getRechargeCounter(0), counter) << "recharging stops while paused";

    ASSERT_TRUE(h_.tapNode("resume_button"));
    EXPECT_TRUE(h_.log().contains("Unpause the game..."));
    EXPECT_FALSE(battle_->isPaused());
    EXPECT_FALSE(hud_->getResumeButton()->isVisible());
    h_.frames(5);
    EXPECT_EQ(hud_->getRechargeCounter(0), counter + 5) << "and goes on where it was";

    // The pause button again: a second pause from the HUD.
    ASSERT_TRUE(h_.tapNode("pause_button"));
    EXPECT_TRUE(battle_->isPaused());
}

TEST_F(Slots, TheEndOfTheBattleStopsTheHudAndHidesBothPauseButtons) {
    start();
    // A pause and a resume first, so that the end is tested on buttons that have already been
    // switched once, with the battle running again.
    hud_->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
    hud_->pauseToggle(nullptr, GameHUD::TouchEventType::ENDED);
    battle_->gameOver(false);
    // The HUD gets one frame to notice the end, and the counter is read after it; from there it
    // must stand still.
    h_.frames(1);
    const float counter = hud_->getRechargeCounter(0);
    EXPECT_FALSE(hud_->getPauseButton()->isVisible());
    EXPECT_FALSE(hud_->getResumeButton()->isVisible());
    h_.frames(30);
    EXPECT_EQ(hud_->getRechargeCounter(0), counter);
}

TEST_F(Slots, TheCountersFollowTheBalancesAndTheWallBarItsLife) {
    start();
    h_.game().store().giveItem(currency::kCoins, 1234);
    h_.game().store().giveItem(currency::kGold, 7);
    h_.frames(1);
    EXPECT_EQ(hud_->getGoldLabel()->getString(), "7");
    // The cowries count in: upwards only, never past the balance, all of them within a second.
    int shown = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // std::stoi stops at the first character that is not a digit, so the label has to be plain
        // digits: "1,234" would read as 1.
        const int now = std::stoi(hud_->getCowriesLabel()->getString());
        EXPECT_GE(now, shown);
        EXPECT_LE(now, 1234);
        shown = now;
        h_.frames(1);
    }
    EXPECT_EQ(hud_->getCowriesLabel()->getString(), "1234");
    hud_->setWallPercentage(37.5f);
    EXPECT_FLOAT_EQ(hud_->getWallBar()->getPercent(), 37.5f);
}

TEST_F(Slots, TheBossAlertPlaysTheWholeTimelineOnceAtHalfSpeed) {
    start();
    engine::Node* alert = engine::ui::Helper::seekNodeByName(hud_->getHudNode(), "alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->isVisible());
    hud_->incoming();
    const int duration = hud_->getHudTimeline()->getDuration();
    // With a duration of zero the waits below would run no frames or hardly any, and prove
    // nothing.
    ASSERT_GT(duration, 0);
    h_.frames(duration);  // half-way at half speed
    EXPECT_TRUE(alert->isVisible());
    EXPECT_NEAR(hud_->getHudTimeline()->getCurrentFramePrecise(), duration / 2.0, 1.0);
    // At half speed the timeline takes twice its duration. With the first wait this makes 2 *
    // duration + 2 frames, two to spare, after which a timeline that looped would still be
    // playing.
    h_.frames(duration + 2);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(hud_->getHudTimeline()->isPlaying());
}
