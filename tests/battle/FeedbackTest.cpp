/*
 * Lets arrows land on one enemy and one enemy hit the wall in a running battle, and checks flash,
 * sound and shudder step by step. Sound counts are totals since the start of the test, so each
 * expectation grows with the hits or blows so far.
 */
#include "BattleFixture.h"
#include "battle/Wall.h"
#include "engine/skeleton/SkeletonAnimation.h"

// What the player sees and hears of a fight beyond its numbers: hits, deaths and blows on the wall.
class Feedback : public BattleTest {};

TEST_F(Feedback, AnArrowHitFlashesTheEnemyBrieflyWithASoundAndOnlyTheDeathBlowCries) {
    start(1, 1, true, false);
    Enemy* e = bringIn(0, {900, 400});
    const float life = e->getLifeMeter();
    int hits = 0;
    // The limit of 20 keeps the loop finite should the enemy not fall, and the later check for at
    // least two hits makes sure that a blow it survived was seen.
    while (e->getState() == Enemy::MOVING && hits < 20) {
        ASSERT_NE(arrowInto(e), nullptr);
        h_.frames(1);
        ++hits;
        EXPECT_LT(e->getLifeMeter(), life);
        EXPECT_EQ(effects(DefenderMain::kHitSound), hits);
        EXPECT_GT(e->getSkeleton()->getFlash(), 0.8f) << "lit up on the frame of the hit";
        EXPECT_EQ(effects(Enemy::kDeathSound), e->getState() == Enemy::LIFELESS ? 1 : 0) << hits;
        h_.seconds(Enemy::kHitFlashSeconds + 0.05f);
        EXPECT_EQ(e->getSkeleton()->getFlash(), 0) << "and back to itself a moment later";
    }
    EXPECT_GE(hits, 2);
    EXPECT_EQ(e->getState(), Enemy::LIFELESS);
    h_.seconds(1);
    EXPECT_EQ(effects(Enemy::kDeathSound), 1);
}

TEST_F(Feedback, ABlowOnTheWallThudsAndShakesTheWallButLeavesTheFieldInPlace) {
    start(1, 1, true, false);
    Wall* wall = battle_->getWall();
    // Halfway across the wall the walker is within reach, so the battle turns it into an attacker
    // without a call to attack here.
    Enemy* e = bringIn(0, {wall->getContentSize().width * 0.5f, 300});
    const float life = wall->getLifeMeter();
    ASSERT_TRUE(runUntil([&] { return wall->getLifeMeter() < life; }, 400));
    EXPECT_EQ(effects(Wall::kThudSound), 1);
    float furthest = 0;
    for (int i = 0; i < 8; ++i) {
        h_.frames(1);
        furthest = std::max(furthest, std::abs(wall->getPicture()->getPositionX()));
        EXPECT_EQ(battle_->getPosition(), engine::Vec2(0, 0)) << "a warrior's blow does not shake the field";
    }
    EXPECT_GT(furthest, 1.0f);
    EXPECT_LE(furthest, Wall::kShudderStrength);
    // 8 frames have passed already, so one full shudder time more is sure to be past the end.
    h_.seconds(Wall::kShudderSeconds);
    EXPECT_EQ(wall->getPicture()->getPositionX(), 0) << "back in its place";
    // Every blow thuds.
    const float second = wall->getLifeMeter();
    ASSERT_TRUE(runUntil([&] { return wall->getLifeMeter() < second; }, 400));
    EXPECT_EQ(effects(Wall::kThudSound), 2);
    EXPECT_EQ(e->getState(), Enemy::ATTACKING);
}
