/*
 * Drives enemies through walking, striking, freezing, bewitchment, death and parking, and checks
 * state, position, life bar, reward and sound on the way. Some tests start a battle, take an enemy
 * from its pool with bringIn and let h_.frames or h_.seconds run the battle at 60 frames a second.
 * Others build a lone Enemy and call update by hand, so that strikes and growls can be counted
 * call by call. A lone enemy is initialised, placed and recycled before it attacks or walks.
 * Enemies in a battle share one wall and one layer, so what one round leaves behind can show in
 * the next.
 */
#include "BattleFixture.h"
#include "battle/Wall.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"

using engine::Vec2;

class Enemies : public BattleTest {};

// Damage is subtracted without a floor: 50 life less 44 is 6 and the enemy walks on, and the next
// 44 takes it to -38. The fall comes at 5 or below, so three arrows of 15 (35, 20, 5) are enough
// for type 1.
TEST_F(Enemies, DieAtFiveLifeOrLessNotAtZero) {
    start(1, 1, true, false);
    struct Case {
        std::size_t poolIndex;  // 0-4 type 1, 5-9 type 2, 10-14 type 3
        int damage;
        std::vector<float> lives;  // after each hit; the enemy falls after the last
    } cases[] = {
        {0, 15, {35, 20, 5}},           // type 1, 50 life: the third arrow of 15
        {1, 45, {5}},                   // exactly at the threshold
        {2, 44, {6, -38}},              // one above it survives
        {5, 15, {45, 30, 15, 0}},       // type 2, 60 life
        {10, 15, {60, 45, 30, 15, 0}},  // type 3, 75 life
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poolIndex);
        // Each case takes another pool slot, so none meets an enemy that an earlier case has
        // already felled.
        Enemy* e = bringIn(c.poolIndex, {900, 300});
        for (std::size_t i = 0; i < c.lives.size(); ++i) {
            e->hit(c.damage);
            EXPECT_FLOAT_EQ(e->getLifeMeter(), c.lives[i]);
            // Only the last listed life may fell the enemy; with 35, 20, 5 the state after hits 1
            // and 2 must still be MOVING.
            const bool last = i + 1 == c.lives.size();
            EXPECT_EQ(e->getState(), last ? Enemy::LIFELESS : Enemy::MOVING) << "after hit " << i + 1;
        }
    }
}

TEST_F(Enemies, AHitShowsTheLifeBarThenFadesIt) {
    start(1, 1, true, false);
    Enemy* e = bringIn(0, {900, 300});
    e->hit(15);
    // 35 of 50 life is left, which is 70 percent; the bar works in percent, not in life points.
    EXPECT_FLOAT_EQ(e->getLifeBar()->getPercentage(), 70);
    EXPECT_EQ(e->getLifeBar()->getOpacity(), 255);
    h_.seconds(2.6f);
    EXPECT_EQ(e->getLifeBar()->getOpacity(), 0);
    // The logged figure is the full 50, although 35 is left by now.
    EXPECT_TRUE(h_.log().contains("Enemy Lifemeter: 50.000000"));
    // Recycling has to undo both the shortened bar and its fade, or the enemy would come back with
    // an invisible bar at 70 percent.
    e->recycle();
    EXPECT_FLOAT_EQ(e->getLifeBar()->getPercentage(), 100);
    EXPECT_EQ(e->getLifeBar()->getOpacity(), 255);
}

TEST_F(Enemies, AFallenEnemyFadesAndIsParkedAfterTwoAndAHalfSeconds) {
    start(1, 1, true, false);
    Enemy* e = bringIn(0, {900, 300});
    e->hit(50);
    ASSERT_EQ(e->getState(), Enemy::LIFELESS);
    EXPECT_FALSE(e->getCowrie()->isVisible()) << "a death alone pays nothing";
    // Death and reward are separate calls, which is how a death can go unrewarded.
    e->showReward();
    EXPECT_TRUE(e->getCowrie()->isVisible());
    // 2.5 seconds are 150 frames, so the body still lies there after 149 and is parked by the
    // next.
    h_.frames(149);
    EXPECT_EQ(e->getState(), Enemy::LIFELESS);
    h_.frames(1);
    EXPECT_EQ(e->getState(), Enemy::DEAD);
    EXPECT_EQ(e->getPosition(), Vec2(2000, -500));
    EXPECT_FALSE(e->getCowrie()->isVisible());
    // The cowrie is hidden but opaque again: the fade of this reward must not carry over to the
    // next one.
    EXPECT_EQ(e->getCowrie()->getOpacity(), 255);
    h_.frames(1);  // the fade ends on the frame after the timer
    // getSkeleton may return null, so the fade is checked only where there is a skeleton.
    if (e->getSkeleton()) {
        EXPECT_EQ(e->getSkeleton()->getOpacity(), 0);
    }
}

TEST_F(Enemies, AFrozenEnemyThawsBeforeItFallsAndStaysDead) {
    start(1, 1, true, false);
    Enemy* e = bringIn(0, {150, 300});
    e->attack(battle_->getWall());
    e->freeze();
    EXPECT_EQ(e->getState(), Enemy::FREEZE);
    if (engine::SkeletonAnimation* s = e->getSkeleton()) {
        EXPECT_FLOAT_EQ(s->getTimeScale(), 0.01f);
        EXPECT_EQ(s->getColor(), engine::Color3B(128, 128, 255));
    }
    // The blow takes all 50 life while the ice still holds. Playback speed and tint must be back
    // to normal at once, or the fall would play at a hundredth of its speed and in blue.
    e->hit(50);
    EXPECT_EQ(e->getState(), Enemy::LIFELESS);
    if (engine::SkeletonAnimation* s = e->getSkeleton()) {
        EXPECT_FLOAT_EQ(s->getTimeScale(), 1);
        EXPECT_EQ(s->getColor(), engine::Color3B::white());
    }
    // The 15 s thaw must not come later and send the parked body back to its old state.
    h_.seconds(16);
    EXPECT_EQ(e->getState(), Enemy::DEAD);
    EXPECT_EQ(e->getPosition(), Vec2(2000, -500));
}

TEST_F(Enemies, IceHoldsAnEnemyForFifteenSecondsThenItCarriesOn) {
    start(1, 1, true, false);
    for (int saved : {Enemy::MOVING, Enemy::ATTACKING}) {
        SCOPED_TRACE(saved);
        // The walker is slot 0, far out at 900; the striker is slot 1, close to the wall at 150.
        Enemy* e = bringIn(saved == Enemy::MOVING ? 0 : 1, {saved == Enemy::MOVING ? 900.0f : 150.0f, 300});
        if (saved == Enemy::ATTACKING) e->attack(battle_->getWall());
        const float life = battle_->getWall()->getLifeMeter();
        e->freeze();
        const Vec2 at = e->getPosition();
        // 15 seconds are 900 frames: 899 pass without a move or a blow, and the one after brings
        // the old state back. A type 1 attacker that is not frozen strikes every 50 frames, so
        // unchanged wall life does show that the ice holds it.
        h_.frames(899);
        EXPECT_EQ(e->getState(), Enemy::FREEZE);
        EXPECT_EQ(e->getPosition(), at);
        EXPECT_FLOAT_EQ(battle_->getWall()->getLifeMeter(), life) << "a frozen enemy strikes nothing";
        h_.frames(1);
        EXPECT_EQ(e->getState(), saved);
        // The state returns on frame 900; the step to the left is looked for one frame later.
        h_.frames(1);
        if (saved == Enemy::MOVING) {
            EXPECT_LT(e->getPositionX(), at.x);
        }
        // Left in play, the walker would come to the wall within 300 frames at 3 a frame and
        // strike it during the second round, in which the wall must lose no life.
        e->hide(0);
    }
}

TEST_F(Enemies, StrikeTheWallEveryBreakIntervalFrames) {
    struct Case {
        int type;
        int interval;
        float damage;
    } cases[] = {{1, 50, 2}, {2, 70, 2}, {3, 90, 3}, {13, 60, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The wall stands alone with 1000 life, far more than the 75 that three blows of 25 take,
        // so no case reaches an empty wall.
        auto* wall = Wall::create();
        wall->initializeWall("1/", 1000);
        auto* e = Enemy::create();
        e->initializeEnemy(c.type);
        e->setPosition(100, 300);
        e->recycle();
        e->attack(wall);
        // Three whole intervals are stepped, so that a counter which failed to start over after a
        // blow would show.
        for (int frame = 1; frame <= 3 * c.interval; ++frame) {
            e->update(1.0f / 60);
            // Integer division gives the blows due so far: for type 1, frame 49 gives 0, frame 50
            // gives 1 and frame 100 gives 2, which leaves 996.
            const int strikes = frame / c.interval;
            ASSERT_FLOAT_EQ(wall->getLifeMeter(), 1000 - strikes * c.damage) << "frame " << frame;
        }
    }
}

// Both enemies attack the same wall for 50 updates, one full interval of type 1. Only the one at
// 210 lands its blow of 2, leaving 98; had the one at 211 struck as well, 96 would be left.
// Calling attack is therefore not enough for a blow, the position counts too.
TEST_F(Enemies, StrikeOnlyWithinReachOfTheWall) {
    auto* wall = Wall::create();
    wall->initializeWall("1/", 100);  // 300 wide: reach is x <= 210
    for (float x : {210.0f, 211.0f}) {
        auto* e = Enemy::create();
        e->initializeEnemy(1);
        e->setPosition(x, 300);
        e->recycle();
        e->attack(wall);
        // A time step of 0 still brings the blow, because the interval is counted in calls and not
        // in seconds.
        for (int i = 0; i < 50; ++i) e->update(0);
    }
    EXPECT_FLOAT_EQ(wall->getLifeMeter(), 98);
}

TEST_F(Enemies, ABossStrikeShakesTheBattleLayer) {
    start(1, 4, true, false);
    Enemy* big = battle_->getBigGuy();
    ASSERT_NE(big, nullptr);
    big->setPosition(150, 400);
    big->recycle();
    big->attack(battle_->getWall());
    // The big guy strikes on its 60th update, so 59 leave the layer at rest. Updating by hand
    // keeps the battle's own frames from running in between.
    for (int i = 0; i < 59; ++i) big->update(0);
    EXPECT_EQ(battle_->getPosition(), Vec2(0, 0));
    big->update(0);  // the strike
    // The strike only starts the shake; the layer moves once frames run the action.
    h_.frames(2);
    Vec2 p = battle_->getPosition();
    EXPECT_TRUE(p.x != 0 || p.y != 0);
    EXPECT_LE(std::abs(p.x), 20);
    EXPECT_LE(std::abs(p.y), 20);
    // The shake lasts a quarter of a second, 15 frames, so 22 in all are enough to bring the layer
    // home.
    h_.frames(20);
    EXPECT_EQ(battle_->getPosition(), Vec2(0, 0));
}

TEST_F(Enemies, OnlyTheBigGuysGrowlAndOnlyBossesShakeTheBattle) {
    start(1, 1, true, false);
    // Growling and shaking are separate traits: types 13 to 16 do both, 17 and 20 shake in
    // silence, 1 and 12 do neither.
    struct Case {
        int type;
        const char* growl;  // null: silent
        bool shakes;
    } cases[] = {
        {1, nullptr, false},
        {12, nullptr, false},
        {13, "sound/zombiesound.mp3", true},
        {14, "sound/pigsound.mp3", true},
        {15, "sound/zombiesound.mp3", true},
        {16, "sound/pigsound.mp3", true},
        {17, nullptr, true},
        {20, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The counts below are totals, so the record is emptied for each type; the striker of the
        // round before may have added to it.
        h_.audio().clear();
        auto* walker = Enemy::create();
        walker->initializeEnemy(c.type);
        walker->setPosition(100000, 300);  // walks without reaching anything
        walker->recycle();
        // The growl falls on the 301st update, so 300 silent ones come first.
        for (int i = 0; i < 300; ++i) walker->update(0);
        EXPECT_EQ(h_.audio().count("playEffect"), 0) << "not before 300 frames";
        walker->update(0);
        if (c.growl) {
            EXPECT_EQ(effects(c.growl), 1);
        } else {
            EXPECT_EQ(h_.audio().count("playEffect"), 0);
        }

        auto* wall = Wall::create();
        wall->initializeWall("1/", 100000);
        // The striker is not one of the battle's own enemies, yet its blow must reach the layer of
        // the running battle.
        auto* striker = Enemy::create();
        striker->initializeEnemy(c.type);
        striker->setPosition(100, 300);
        striker->recycle();
        // The loop below steps until the first blow lands, whatever the interval of the type. It
        // ends only because the striker stands within reach.
        striker->attack(wall);
        while (wall->getLifeMeter() == 100000) striker->update(0);
        h_.frames(2);
        EXPECT_EQ(battle_->getPosition() != Vec2(0, 0), c.shakes);
        h_.frames(20);  // the shake is over and the layer home again
        // Stop here if the layer is off its place, since the next type is judged by whether the
        // layer has left (0, 0).
        ASSERT_EQ(battle_->getPosition(), Vec2(0, 0));
    }
}

TEST_F(Enemies, ABewitchedEnemyRunsBackAtThreeTimesItsSpeedAndDiesPastTheEdge) {
    start(1, 1, true, false);
    Enemy* e = bringIn(10, {2019 - 12, 400});  // type 3: speed 4, so 12 a frame
    e->attack(battle_->getWall());
    e->bewitched();
    EXPECT_EQ(e->getState(), Enemy::BEWITCHED);
    EXPECT_EQ(e->getLifeBar()->getOpacity(), 0);
    EXPECT_TRUE(h_.log().contains("Bewitched State called..."));
    if (engine::SkeletonAnimation* s = e->getSkeleton()) {
        // The skew of 180 degrees turns the picture round to face the way it runs, and playback is
        // three times as fast to match the speed. Both must be reset when it falls.
        EXPECT_FLOAT_EQ(s->getRotationSkewY(), 180);
        EXPECT_FLOAT_EQ(s->getTimeScale(), 3);
    }
    // From 2007 one frame of 12 leads to 2019, just short of the edge at 2020, and the second to
    // 2031 beyond it. From there it stays bewitched for 29 more frames and falls on the 30th.
    h_.frames(1);
    EXPECT_FLOAT_EQ(e->getPositionX(), 2019);
    arrowInto(e);
    h_.frames(1);
    EXPECT_FLOAT_EQ(e->getPositionX(), 2031);
    EXPECT_FLOAT_EQ(e->getLifeMeter(), 75) << "arrows pass through a bewitched enemy";
    h_.frames(29);
    EXPECT_EQ(e->getState(), Enemy::BEWITCHED);
    h_.frames(1);
    EXPECT_EQ(e->getState(), Enemy::LIFELESS);
    if (engine::SkeletonAnimation* s = e->getSkeleton()) {
        EXPECT_FLOAT_EQ(s->getRotationSkewY(), 0);
        EXPECT_FLOAT_EQ(s->getTimeScale(), 1);
    }
    h_.seconds(2.5f);
    EXPECT_EQ(e->getState(), Enemy::DEAD);
    // Running off the edge is no kill, so the count stays at 0 even once the body is parked.
    EXPECT_EQ(battle_->getKills(), 0);
}

TEST_F(Enemies, TheCowrieShowsTwiceTheWeight) {
    // The texts stand for weights of 1, 2, 3, 10 and 20.
    struct Case {
        int type;
        const char* text;
    } cases[] = {{1, "+2"}, {6, "+4"}, {12, "+6"}, {13, "+20"}, {20, "+40"}};
    for (const Case& c : cases) {
        auto* e = Enemy::create();
        e->initializeEnemy(c.type);
        auto* label = dynamic_cast<engine::Label*>(e->getCowrie()->getChildByName("label"));
        // The cast gives null for a missing child as well as for one that is no label, and the
        // assertion stops the test before the pointer is used.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text) << c.type;
        EXPECT_EQ(label->getColor(), engine::Color3B(255, 255, 0));
        EXPECT_EQ(label->getLocalZOrder(), 1);
        EXPECT_FALSE(e->getCowrie()->isVisible());
    }
}

TEST_F(Enemies, TheCowriePopsUpFromTheBodyAtTheKill) {
    start(1, 1, true, false);
    Enemy* e = bringIn(5, {900, 300});  // type 2, 370 high
    e->hit(60);
    e->showReward();
    engine::Sprite* cowrie = e->getCowrie();
    EXPECT_TRUE(cowrie->isVisible());
    // Half of the unscaled 370 is 185, so the cowrie starts at the middle of the body, in the
    // enemy's own coordinates.
    EXPECT_EQ(cowrie->getPosition(), Vec2(0, 185));
    // By 1.05 s the cowrie has moved 100 across and 120 up and can still be seen, by 1.35 s it has
    // faded out, and by 1.55 s it is hidden.
    h_.seconds(1.05f);
    EXPECT_NEAR(cowrie->getPositionX(), 100, 0.01);
    EXPECT_NEAR(cowrie->getPositionY(), 185 + 120, 0.01);
    EXPECT_GT(cowrie->getOpacity(), 0);
    h_.seconds(0.3f);
    EXPECT_EQ(cowrie->getOpacity(), 0);
    h_.seconds(0.2f);
    EXPECT_FALSE(cowrie->isVisible());
}

TEST_F(Enemies, TheRectangleIsTheScaledBodyStandingOnThePosition) {
    auto* e = Enemy::create();
    e->initializeEnemy(2);  // 140 x 370 at 0.65
    e->setPosition(500, 300);
    // The scale applies to both sides: 140 times 0.65 is 91 and 370 times 0.65 is 240.5. The left
    // edge lies half a width from the position, at 454.5, while the bottom edge is the position
    // itself.
    engine::Rect r = e->getRect();
    EXPECT_FLOAT_EQ(r.origin.x, 500 - 45.5f);
    EXPECT_FLOAT_EQ(r.origin.y, 300);
    EXPECT_FLOAT_EQ(r.size.width, 91);
    EXPECT_FLOAT_EQ(r.size.height, 240.5f);
    // The bar's height follows the scaled body: 240.5 plus 5.
    EXPECT_FLOAT_EQ(e->getLifeBar()->getPositionX(), -10);
    EXPECT_NEAR(e->getLifeBar()->getPositionY(), 245.5f, 1e-3);
}

TEST_F(Enemies, RandomHeightsRepeatWithinASecondAndComeFromTheSevenSteps) {
    engine::RefPtr<Enemy> e = Enemy::create();  // kept across frames
    e->initializeEnemy(1);
    // Two calls with no time between them must agree, so the height hangs on the clock and is not
    // drawn anew at each call.
    const float first = e->getRandomHeight();
    EXPECT_EQ(e->getRandomHeight(), first);
    std::set<int> seen;
    for (int s = 0; s < 60; ++s) {
        float h = e->getRandomHeight();
        // Heights are whole multiples of 108, from 216 to 756. Rounding finds the nearest step,
        // and the comparison after it fails for a height between two steps.
        int tenths = static_cast<int>(std::lround(h / 108));
        EXPECT_TRUE(tenths >= 2 && tenths <= 7) << h;
        EXPECT_FLOAT_EQ(h, 108.0f * tenths);
        seen.insert(tenths);
        // Without moving the clock on, the next pass would get the same height again.
        h_.seconds(1);
    }
    EXPECT_GE(seen.size(), 4u);
}

TEST_F(Enemies, AnUnknownTypeChangesNothing) {
    auto* e = Enemy::create();
    // No settings exist for 21, so a fresh enemy must keep its empty skeleton name and zero life,
    // and a log line tells of the call.
    e->generator(21);
    EXPECT_TRUE(h_.log().contains("Enemy: it should not get here..."));
    EXPECT_TRUE(e->getSkeletonName().empty());
    EXPECT_EQ(e->getFullLife(), 0);
}
