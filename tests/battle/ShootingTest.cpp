/*
 * Drives the bow through simulated touches and checks what the arrows, the bow and the coins do as
 * frames go by. A tap or a drag makes the battle take an arrow from its pool; the arrow flies
 * until it hits an enemy or leaves the field, then goes idle and can be used again. The tests
 * either step the frames themselves, since cadence and flight are counted in them, or put arrows
 * and enemies straight into place to check a single step. Where one test runs several cases, the
 * director is reset and a new battle started before each, so arrows, sounds and kills count from
 * zero.
 */
#include <cmath>

#include "BattleFixture.h"
#include "engine/text/Label.h"

using engine::Vec2;

namespace {
// Half of the 1080-high field. The arrows start at (0, kBowY), so a slope in these tests is (y -
// kBowY) / x.
constexpr float kBowY = 540;
}

class Shooting : public BattleTest {};

TEST_F(Shooting, ATapFiresAtOnceAndAgainOnlyAfterFifteenFrames) {
    // Fourteen frames is the last gap that is refused and fifteen the first that is allowed. At
    // forty both arrows are still in the air, because a flight to the far edge takes sixty frames.
    struct Case {
        int framesBetween;
        int arrows;
    } cases[] = {{1, 1}, {14, 1}, {15, 2}, {40, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesBetween);
        engine::Director::getInstance()->reset();
        start(1, 1, true, false);
        h_.tap({1200, 600});
        EXPECT_EQ(flyingArrows(), 1);  // the battle starts with the bow ready
        h_.frames(c.framesBetween);
        h_.tap({1200, 600});
        EXPECT_EQ(flyingArrows(), c.arrows);
        EXPECT_EQ(effects("sound/arrowsound.aac"), c.arrows);
    }
}

TEST_F(Shooting, AnArrowFliesFromTheBowAlongTheTouchedLineToTheFarEdgeInOneSecond) {
    start(1, 1, true, false);
    h_.tap({1010, 1040});  // slope 500/1010
    Projectile* arrow = battle_->getProjectiles()[0];
    EXPECT_EQ(arrow->getPosition(), Vec2(0, kBowY));
    const float m = 500.0f / 1010.0f;
    // The slope is carried on to x = 2020: 500 / 1010 * 2020 = 1000, so the arrow heads for (2020,
    // 1540), far above the visible field.
    const Vec2 target{2020, m * 2020 + kBowY};
    // The engine turns clockwise for positive degrees while atan2 counts the other way, hence the
    // minus sign: this shot, which climbs, stands at about -26.3 degrees.
    EXPECT_NEAR(arrow->getRotation(), -std::atan2(target.y - kBowY, 2020.0f) * 57.29578f, 1e-3);
    h_.frames(21);  // a third of the way (moves start on the frame after the shot)
    // Twenty of the 21 frames move the arrow, 20 / 60 of a second, which puts it near (673, 873).
    EXPECT_NEAR(arrow->getPositionX(), 2020.0f / 3, 2);
    EXPECT_NEAR(arrow->getPositionY(), kBowY + (target.y - kBowY) / 3, 2);
    // The bow turns with the shot.
    EXPECT_NEAR(battle_->getBow()->getRotation(), arrow->getRotation(), 1e-3);
}

// The bow's picture stands clear of the left edge, where the loading banner shows it, and turns
// about the arrows' point, so every arrow leaves through its middle.
TEST_F(Shooting, TheBowStandsClearOfTheEdgeAndTheArrowsLeaveThroughIt) {
    start(1, 1, true, false);
    engine::Sprite* bow = battle_->getBow();
    // Worked out afresh on each call, because the conversion to world space takes in the bow's
    // rotation at that moment.
    auto middle = [bow] {
        const engine::Size s = bow->getContentSize();
        return bow->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f});
    };
    EXPECT_EQ(bow->getPosition(), Vec2(0, kBowY)) << "the arrows' point";
    EXPECT_NEAR(middle().x, 160, 0.5);
    EXPECT_NEAR(middle().y, kBowY, 0.5);
    EXPECT_GT(bow->getBoundingBox().getMinX(), 60) << "clear of the edge and the wall's shields";
    for (Vec2 aim : {Vec2{1010, 1040}, Vec2{600, 100}}) {
        // More than the fifteen frames of the cadence, so the second aim fires too and the bow
        // turns to it.
        h_.frames(20);
        h_.tap(aim);
        h_.frames(7);  // the bow's turn takes 0.1 s
        // The picture's middle circles the arrows' point at a distance of 160. For the aim (1010,
        // 1040) it comes to about (143, 611), and 540 + 0.495 * 143 is 611 again.
        const Vec2 m = middle();
        const float along = (aim.y - kBowY) / aim.x;
        EXPECT_NEAR(m.y, kBowY + along * m.x, 0.5) << "on the line of the shot to " << aim.x << "," << aim.y;
    }
}

TEST_F(Shooting, DraggingFiresEveryHalfSecondAtTheLatestPointWithoutResettingTheTapCadence) {
    start(1, 1, true, false);
    h_.finger().down({900, 540});  // a tap-shot
    ASSERT_EQ(flyingArrows(), 1);
    // This first move starts the half-second timer. Its point lies below the bow, so a shot aimed
    // here would have a positive rotation.
    h_.finger().move({900, 300});
    h_.frames(29);
    EXPECT_EQ(flyingArrows(), 1);
    // A second move changes the aim only. If it restarted the timer, the shot expected one frame
    // later would not come.
    h_.finger().move({900, 800});
    h_.frames(1);  // 0.5 s after the first move
    ASSERT_EQ(flyingArrows(), 2);
    Projectile* second = battle_->getProjectiles()[1];
    EXPECT_LT(second->getRotation(), 0) << "aimed up, at the latest point";
    // Thirty frames have passed since the tap, and the count still runs from there although the
    // drag has fired in between.
    EXPECT_EQ(battle_->getFramesSinceShot(), 30);  // the drag shot left the cadence alone
    h_.frames(30);
    // Sounds are counted here instead of arrows in flight, since the tap's arrow is reaching the
    // far edge by now and may already be idle.
    EXPECT_EQ(effects("sound/arrowsound.aac"), 3);
    h_.finger().up({900, 800});
    EXPECT_TRUE(h_.log().contains("onTouchEnded Called..."));
    EXPECT_FALSE(battle_->isScheduled(DefenderMain::kDragShotTimer));
    // Long enough for two more drag shots if the timer were still running.
    h_.frames(60);
    EXPECT_EQ(effects("sound/arrowsound.aac"), 3) << "no shots after the finger is lifted";
}

TEST_F(Shooting, BeforeArmingATouchFiresNothingAndSchedulesNothing) {
    start(1, 1, false);
    h_.finger().down({900, 540});
    h_.finger().move({900, 700});
    // The touch is still recorded before arming; only the shot and the timer are held back.
    EXPECT_EQ(battle_->getTouchLocation(), Vec2(900, 700));
    EXPECT_FALSE(battle_->isScheduled(DefenderMain::kDragShotTimer));
    h_.finger().up({900, 700});
    EXPECT_EQ(effects("sound/arrowsound.aac"), 0);
}

TEST_F(Shooting, TheAimPointLiesOnTheTouchedLineAtTheFarEdge) {
    start(1, 1, false);
    struct Case {
        Vec2 to, aim;
    } cases[] = {
        {{960, 540}, {2020, 540}},
        {{1010, 1040}, {2020, 540 + 500.0f / 1010.0f * 2020}},
        {{505, 40}, {2020, 540 - 500.0f / 505.0f * 2020}},
        // Along the bow's own x: straight up or down past the field; on the bow itself: ahead.
        {{0, 900}, {0, 540 + 2020}},
        {{0, 100}, {0, 540 - 2020}},
        {{0, 540}, {2020, 540}},
    };
    for (const Case& c : cases) {
        // For a touch at x = 0 there is no slope to divide out, so the 2020 units are laid along
        // y: (0, 900) gives 540 + 2020 = 2560. A touch on the bow has no direction at all and
        // counts as straight ahead.
        Vec2 aim = battle_->getStraightLinePoints({0, kBowY}, c.to);
        EXPECT_NEAR(aim.x, c.aim.x, 0.01f) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(aim.y, c.aim.y, 0.05f) << c.to.x << "," << c.to.y;
    }
}

TEST_F(Shooting, TapsAtTheBowsOwnXDoNotDisarmTheBow) {
    start(1, 1, true, false);
    for (int i = 0; i < 12; ++i) {
        h_.tap({0, i % 2 ? 1000.0f : 50.0f});
        // Just enough for the tap cadence, so all twelve taps fire. The limit of two then holds
        // only if earlier arrows keep going back to the pool.
        h_.frames(15);
        EXPECT_LE(flyingArrows(), 2) << "each such arrow leaves the field and is retired";
    }
    h_.frames(30);
    EXPECT_EQ(flyingArrows(), 0);
    // The bow must still have an arrow to give after a dozen shots straight up and down.
    h_.tap({1500, 540});
    EXPECT_EQ(flyingArrows(), 1);
}

TEST_F(Shooting, AnArrowThatLeavesTheFieldIsRetiredEvenBehindAParkedOne) {
    start(1, 1, true, false);
    h_.tap({600, 975});  // arrow 0 leaves through the top after about 26 frames
    h_.frames(15);
    h_.tap({1500, 540});  // arrow 1, straight ahead, fired while arrow 0 still flies
    Projectile* first = battle_->getProjectiles()[0];
    Projectile* second = battle_->getProjectiles()[1];
    ASSERT_FALSE(first->isIdle());
    ASSERT_FALSE(second->isIdle());
    // Arrow 0 has now had 35 frames, well past the 26 or so it needs to leave.
    h_.frames(20);
    ASSERT_TRUE(first->isIdle());
    // Idle arrows are parked below the field, so position alone cannot tell an arrow that has just
    // left from one already retired.
    EXPECT_EQ(first->getPosition(), Vec2(500, -500));
    bool retired = runUntil([&] { return second->isIdle(); }, 70);
    ASSERT_TRUE(retired) << "the parked arrow first in the pool must not shield the one in flight";
    EXPECT_EQ(second->getPosition(), Vec2(500, -500));
    EXPECT_FALSE(second->isVisible());
}

TEST_F(Shooting, TwoArrowsLeavingTogetherAreRetiredOnConsecutiveFrames) {
    struct Case {
        Vec2 a, b;
    } cases[] = {{{2010, 500}, {2050, 600}}, {{700, 1200}, {900, -10}}};
    for (const Case& c : cases) {
        engine::Director::getInstance()->reset();
        start(1, 1, true, false);
        Projectile* a = battle_->getProjectiles()[0];
        Projectile* b = battle_->getProjectiles()[1];
        // Recycling takes the arrow out of its idle state without a shot, so its place can be set
        // directly beyond an edge.
        a->recycle();
        a->setPosition(c.a);
        b->recycle();
        b->setPosition(c.b);
        // One step retires one arrow, the earlier in the pool; the other waits for the next frame.
        h_.frames(1);
        EXPECT_TRUE(a->isIdle());
        EXPECT_FALSE(b->isIdle());
        h_.frames(1);
        EXPECT_TRUE(b->isIdle());
    }
}

TEST_F(Shooting, AnArrowKillPaysTwiceTheWeightAndCountsTowardTheLevel) {
    start(1, 1, true, false);
    const int coinsBefore = coins();
    Enemy* e = bringIn(0, {900, 400});  // type 1: 50 life, weight 1
    // The third arrow must bring 50 life to nothing, so a hit takes at least 50 / 3, about 17.
    for (int shot = 0; shot < 3; ++shot) {
        ASSERT_NE(arrowInto(e), nullptr);
        h_.frames(1);
    }
    EXPECT_EQ(e->getState(), Enemy::LIFELESS);
    EXPECT_EQ(battle_->getKills(), 1);
    EXPECT_FLOAT_EQ(battle_->getWeightRemaining(), 19);
    EXPECT_EQ(coins(), coinsBefore + 2);
    EXPECT_TRUE(h_.log().contains("LevelWeight: 19.000000, EnemyWeight: 1.000000"));
    EXPECT_EQ(flyingArrows(), 0) << "each arrow is spent on its hit";
}

// The cowrie popup over a fallen enemy shows what its death paid: an arrow kill pays and shows it;
// a strike, a bewitched enemy's end and the boss pay nothing and show nothing.
TEST_F(Shooting, TheCowriePopupShowsOnlyAKillThatPaid) {
    enum How { kArrow, kFireball, kLightning, kBewitched, kBossArrows };
    struct Case {
        const char* what;
        How how;
        int level;  // of world 1
        bool paid;
    } cases[] = {
        {"arrow kill", kArrow, 1, true},
        {"fireball", kFireball, 1, false},
        {"lightning", kLightning, 1, false},
        {"bewitched", kBewitched, 1, false},
        {"boss felled by arrows", kBossArrows, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Director::getInstance()->reset();
        start(1, c.level, true, false);
        const int before = coins();
        Enemy* e = nullptr;
        if (c.how == kBossArrows) {
            battle_->setWeightRemaining(0);
            battle_->setActiveEnemies(0);
            battle_->wave_boss(0);
            // A level 4 battle starts with no boss, so the pointer is read only after wave_boss
            // has brought one in.
            e = battle_->getBoss();
            ASSERT_NE(e, nullptr);
            e->setPosition(1200, 432);
        } else {
            e = bringIn(0, {900, 400});
        }
        switch (c.how) {
            case kArrow:
            case kBossArrows:
                // The limit turns a boss that will not fall into a failed check below instead of
                // an endless loop.
                for (int i = 0; i < 200 && e->getState() != Enemy::LIFELESS; ++i) {
                    arrowInto(e);
                    h_.frames(1);
                }
                break;
            case kFireball: battle_->firePowerUp(e->getPosition(), FIREBALL); break;
            case kLightning: battle_->firePowerUp(e->getPosition(), LIGHTNING); break;
            case kBewitched:
                battle_->firePowerUp(e->getPosition(), IDOL);
                // The idol does not kill at once as the other two strikes do; the bewitched enemy
                // is given up to ten seconds to come to its end.
                runUntil([e] { return e->getState() == Enemy::LIFELESS; }, 600);
                break;
        }
        ASSERT_EQ(e->getState(), Enemy::LIFELESS);
        h_.frames(1);
        EXPECT_EQ(e->getCowrie()->isVisible(), c.paid);
        EXPECT_EQ(coins() - before, c.paid ? 2 : 0);
        if (c.paid) {
            auto* label = dynamic_cast<engine::Label*>(e->getCowrie()->getChildByName("label"));
            ASSERT_NE(label, nullptr);
            // The label must match the coins really booked: twice the weight of 1, so "+2".
            EXPECT_EQ(label->getString(), "+" + std::to_string(coins() - before));
        }
    }
}

TEST_F(Shooting, FrozenEnemiesAreHitAndPayButFallingAndBewitchedOnesAreNot) {
    start(1, 1, true, false);
    Enemy* frozen = bringIn(0, {900, 300});
    frozen->freeze();
    Enemy* falling = bringIn(1, {900, 600});
    falling->die();
    Enemy* bewitched = bringIn(2, {1200, 400});
    bewitched->bewitched();
    // Little enough for a single arrow, which takes at least 17.
    frozen->setLifeMeter(10);
    Projectile* a = arrowInto(frozen);
    Projectile* b = arrowInto(falling);
    Projectile* c = arrowInto(bewitched);
    // All three arrows are tested in the same step. Only the one in the frozen enemy is spent; the
    // others fly on and their targets keep all 50 life.
    h_.frames(1);
    EXPECT_TRUE(a->isIdle());
    EXPECT_EQ(frozen->getState(), Enemy::LIFELESS);
    EXPECT_EQ(coins(), 2);
    EXPECT_EQ(battle_->getKills(), 1);
    EXPECT_FALSE(b->isIdle());
    EXPECT_FALSE(c->isIdle());
    EXPECT_FLOAT_EQ(falling->getLifeMeter(), 50);
    EXPECT_FLOAT_EQ(bewitched->getLifeMeter(), 50);
}
