/*
 * Checks how the wall's life becomes a state and a picture, and how a battle builds its wall.
 * Setting the life changes only the number; the state and the picture follow when the wall is next
 * updated, either by hand with update(0) or by a frame of the battle. The limits between states
 * are fixed amounts of life, not shares of the full life, so a stronger wall shows its first
 * damage later in proportion. The upgrade index sets the full life and the world picks the folder
 * of pictures.
 */
#include "BattleFixture.h"
#include "battle/Wall.h"
#include "economy/GameManager.h"

class Walls : public BattleTest {};

TEST_F(Walls, StateAndPictureFollowTheLifeInAbsoluteSteps) {
    auto* wall = Wall::create();
    wall->initializeWall("1/", 100);
    EXPECT_TRUE(shows(wall->getPicture(), "1/wall.png"));
    struct Case {
        float life;
        WallState state;
        const char* picture;
    } cases[] = {
        {100, WALL_FULL, "1/wall.png"},
        {75, WALL_FULL, "1/wall.png"},
        {74.9f, WALL_DAMAGED_1, "1/1.png"},
        {50, WALL_DAMAGED_1, "1/1.png"},
        {49.9f, WALL_DAMAGED_2, "1/2.png"},
        {25, WALL_DAMAGED_2, "1/2.png"},
        {24.9f, WALL_DAMAGED_3, "1/3.png"},
        {1.0f, WALL_DAMAGED_3, "1/3.png"},
        {0.5f, WALL_BROKEN, "1/4.png"},
        {-7, WALL_BROKEN, "1/4.png"},
        // Mended back up: full again, but the last picture stays.
        {90, WALL_FULL, "1/4.png"},
    };
    // The rows share one wall and depend on their order: the last expects the broken picture left
    // by the row before it. A limit belongs to the better state, so 75 is still full and 74.9 is
    // not.
    for (const Case& c : cases) {
        const WallState before = wall->getState();
        wall->setLifeMeter(c.life);
        EXPECT_EQ(wall->getState(), before) << "the state follows on the next step";
        wall->update(0);
        EXPECT_EQ(wall->getState(), c.state) << c.life;
        EXPECT_TRUE(shows(wall->getPicture(), c.picture)) << c.life;
    }
}

TEST_F(Walls, EachKingdomHasItsOwnFolderOfPictures) {
    for (int kingdom = 1; kingdom <= 4; ++kingdom) {
        const std::string folder = std::to_string(kingdom) + "/";
        auto* wall = Wall::create();
        wall->initializeWall(folder, 100);
        EXPECT_TRUE(shows(wall->getPicture(), folder + "wall.png"));
        const char* names[] = {"1.png", "2.png", "3.png", "4.png"};
        const float lives[] = {60, 30, 10, 0};
        for (int i = 0; i < 4; ++i) {
            // One life from each band below full: under 75, under 50, under 25 and broken.
            wall->setLifeMeter(lives[i]);
            wall->update(0);
            EXPECT_TRUE(shows(wall->getPicture(), folder + names[i])) << folder << names[i];
        }
    }
    EXPECT_EQ(Wall::picturePath("3/", "wall.png"), "3/wall.png");
}

TEST_F(Walls, StrengthFollowsTheUpgradeIndex) {
    struct Case {
        int index;
        int life;
    } cases[] = {{10, 100}, {20, 120}, {30, 130}, {40, 140}, {50, 150}, {60, 150},
                 {70, 150}, {80, 150}, {15, 120}, {0, 120},  {35, 150}};
    // Values between the upgrade steps are not interpolated: 15 gives 120, and 35 gives 150, more
    // than the 140 of index 40.
    for (const Case& c : cases) EXPECT_EQ(GameWave::getWallStrength(c.index), c.life) << c.index;
}

TEST_F(Walls, TheBattleBuildsTheKingdomsWallAtItsUpgradedStrength) {
    // The index starts at 10 and rises by 10 with each upgrade. Both are bought before the loop,
    // so they must outlast the director's reset in every case.
    h_.game().upgrades().upgrade("wall");
    h_.game().upgrades().upgrade("wall");  // index 30
    struct Case {
        int world;
        const char* picture;
    } cases[] = {{1, "1/wall.png"}, {2, "2/wall.png"}, {3, "3/wall.png"}, {4, "4/wall.png"}};
    for (const Case& c : cases) {
        engine::Director::getInstance()->reset();
        start(c.world, 1, false);
        Wall* wall = battle_->getWall();
        ASSERT_NE(wall, nullptr);
        EXPECT_TRUE(shows(wall->getPicture(), c.picture));
        EXPECT_FLOAT_EQ(wall->getLifeMeter(), 130);
        EXPECT_FLOAT_EQ(wall->getFullLife(), 130);
        // The position is the wall's centre, so half its width puts its left edge at x = 0.
        EXPECT_EQ(wall->getPosition(), engine::Vec2(wall->getContentSize().width * 0.5f, 540));
        EXPECT_EQ(wall->getLocalZOrder(), -20);
    }
}

TEST_F(Walls, WithEveryLevelCompletedTheBattleStillHasAWall) {
    makePresent(5, 1);  // all forty levels completed: the present world is 5
    // World 5 has no pictures of its own, and the battle falls back on those of the first kingdom.
    start(5, 1, false);
    Wall* wall = battle_->getWall();
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(shows(wall->getPicture(), "1/wall.png"));
    EXPECT_EQ(wall->getFolder(), "1/");
    h_.frames(10);
    EXPECT_FALSE(battle_->isGameOver());
}

TEST_F(Walls, AStrikeMovesTheHudBarAtOnceAndThePictureOnTheNextStep) {
    start(1, 1, true, false);
    Wall* wall = battle_->getWall();
    wall->reduceLifeMeter(30);
    EXPECT_TRUE(h_.log().contains("GameHUD: wall at 70.000000%"));
    // 70 is already below the limit of 75, but the state waits for the step.
    EXPECT_EQ(wall->getState(), WALL_FULL);
    h_.frames(1);
    EXPECT_EQ(wall->getState(), WALL_DAMAGED_1);
    EXPECT_TRUE(shows(wall->getPicture(), "1/1.png"));
}

TEST_F(Walls, AStrongWallKeepsItsFirstPictureUntilHalfItsLifeIsGone) {
    for (int i = 0; i < 4; ++i) h_.game().upgrades().upgrade("wall");  // index 50: 150 life
    start(1, 1, true, false);
    Wall* wall = battle_->getWall();
    // Half of 150 is exactly the fixed limit of 75. A limit of three quarters of the full life
    // would have changed the picture at 112.5.
    wall->setLifeMeter(75);
    h_.frames(1);
    EXPECT_TRUE(shows(wall->getPicture(), "1/wall.png"));
    wall->setLifeMeter(74);
    h_.frames(1);
    EXPECT_TRUE(shows(wall->getPicture(), "1/1.png"));
}
