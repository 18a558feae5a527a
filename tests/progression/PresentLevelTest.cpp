/*
 * Checks which level the game offers next, and that this survives wins, a relaunch and a reset.
 * The fixture hands a new campaign to the level service, completes levels straight on its tree,
 * then asks the level manager for the present level. That call makes the search; the ID and data
 * getters are read after it and describe what it found. The log counts show how far a search
 * walked.
 */
#include <gtest/gtest.h>

#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "progression/KobarLevelAssets.h"
#include "progression/LevelManager.h"
#include "services/levels/Level.h"
#include "services/levels/LevelService.h"
#include "support/GameHarness.h"

namespace {

// A fresh data folder with the campaign handed to the level service, as at launch.
class PresentLevel : public ::testing::Test {
protected:
    void SetUp() override { launch(); }
    void launch() { h_.game().levelService().initialize(KobarLevelAssets::createInitialWorld()); }
    // World and number count from 1 as on the map, while innerWorldAt() counts from 0: level(3,
    // 10) reads index 2, then index 9. The tree is asked anew each time, so the helper still works
    // after a second launch().
    levels::World* level(int world, int number) {
        return h_.game().levelService().getMainWorld()->innerWorldAt(world - 1)->innerWorldAt(number - 1);
    }
    void complete(int world, int number) { level(world, number)->setCompleted(true); }
    LevelManager& manager() { return *&h_.game().levels(); }

    GameHarness h_;
};

}  // namespace

TEST_F(PresentLevel, AFreshInstallPlaysTheFirstLevel) {
    levels::Level* present = manager().getPresentLevel();
    EXPECT_EQ(present, level(1, 1));
    EXPECT_EQ(manager().getPresentWorldID(), 1);
    EXPECT_EQ(manager().getPresentLevelID(), 1);
    ASSERT_NE(manager().getPresentLevelData(), nullptr);
    EXPECT_FLOAT_EQ(manager().getPresentLevelData()->getLevelDifficulty(), 20.0f);
    // One kingdom, one level looked at.
    EXPECT_EQ(h_.log().count("Looping The MainWorld"), 1);
    // The getters above ran after the search, yet the count is still 1: reading the IDs or the
    // data does not walk the levels again.
    EXPECT_EQ(h_.log().count("Looping The FirstWorld"), 1);
    EXPECT_EQ(h_.log().count("Found Uncompleted Level"), 1);
}

TEST_F(PresentLevel, IsTheFirstGapNotTheEndOfTheRun) {
    complete(1, 1);
    complete(1, 3);
    EXPECT_EQ(manager().getPresentLevel(), level(1, 2));
    EXPECT_EQ(manager().getPresentLevelID(), 2);
    EXPECT_FLOAT_EQ(manager().getPresentLevelData()->getLevelDifficulty(), 25.0f);
}

TEST_F(PresentLevel, AFinishedKingdomMovesToTheNext) {
    for (int l = 1; l <= 10; ++l) complete(1, l);
    EXPECT_EQ(manager().getPresentLevel(), level(2, 1));
    EXPECT_EQ(manager().getPresentWorldID(), 2);
    EXPECT_EQ(manager().getPresentLevelID(), 1);
    EXPECT_EQ(manager().getPresentLevelData()->getEnemiesType(), (std::vector<int>{4, 5, 6}));
}

TEST_F(PresentLevel, WinningMovesItOnAndSurvivesARelaunch) {
    // With 3-1 to 3-9 and the first two kingdoms won, the boss level 3-10 is the first gap, and
    // winning it must lead to 4-1.
    for (int l = 1; l <= 9; ++l) complete(3, l);
    for (int l = 1; l <= 10; ++l) {
        complete(1, l);
        complete(2, l);
    }
    levels::Level* boss = manager().getPresentLevel();
    ASSERT_EQ(boss, level(3, 10));
    EXPECT_TRUE(manager().getPresentLevelData()->isMasquerade());
    boss->start();
    boss->end(true);
    // The win has to come back from the database, since launch() hands over a newly created world.
    h_.reopenDatabase();
    launch();
    EXPECT_EQ(manager().getPresentLevel(), level(4, 1));
    EXPECT_EQ(manager().getPresentWorldID(), 4);
}

TEST_F(PresentLevel, AllFortyCompletedGivesWorldFiveThenResetStartsOver) {
    for (int w = 1; w <= 4; ++w)
        for (int l = 1; l <= 10; ++l) complete(w, l);
    // With no gap left the search falls back to 1-1, though it is completed. Only world ID 5 tells
    // this from a fresh start; the level ID, difficulty and enemies are those of 1-1.
    EXPECT_EQ(manager().getPresentLevel(), level(1, 1));
    EXPECT_EQ(manager().getPresentWorldID(), 5);
    EXPECT_EQ(manager().getPresentLevelID(), 1);
    EXPECT_FLOAT_EQ(manager().getPresentLevelData()->getLevelDifficulty(), 20.0f);
    EXPECT_EQ(manager().getPresentLevelData()->getEnemiesType(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(h_.log().count("Found Uncompleted Level"), 0);

    // The search above logged its own walk, so the log is emptied to count the reset alone: 4
    // worlds and 4 x 10 levels.
    h_.log().clear();
    manager().resetGameLevels();
    EXPECT_EQ(h_.log().count("Looping The MainWorld"), 4);
    EXPECT_EQ(h_.log().count("Looping The FirstWorld"), 40);
    for (int w = 1; w <= 4; ++w)
        for (int l = 1; l <= 10; ++l) EXPECT_FALSE(level(w, l)->isCompleted()) << w << "-" << l;
    EXPECT_EQ(manager().getPresentLevel(), level(1, 1));
    EXPECT_EQ(manager().getPresentWorldID(), 1);
    EXPECT_EQ(manager().getPresentLevelID(), 1);
}

TEST_F(PresentLevel, AnEarlierRecordStaysValidAfterALaterOne) {
    manager().getPresentLevel();
    LevelData* first = manager().getPresentLevelData();
    complete(1, 1);
    h_.frames(1);  // the frame drains the autorelease pool
    manager().getPresentLevel();
    h_.frames(1);
    EXPECT_NE(manager().getPresentLevelData(), first);
    EXPECT_FLOAT_EQ(first->getLevelDifficulty(), 20.0f);
    EXPECT_EQ(first->getEnemiesType().size(), 3u);
}

TEST_F(PresentLevel, ResetClearsCompletionAndNothingElse) {
    complete(1, 1);
    h_.game().settings().setIntegerForKey("arrow", 40);
    h_.game().settings().setBoolForKey("world_2_completed_shown", true);
    manager().resetGameLevels();
    EXPECT_FALSE(level(1, 1)->isCompleted());
    // The fallback of 10 differs from the stored 40, so a wiped setting would show.
    EXPECT_EQ(h_.game().settings().getIntegerForKey("arrow", 10), 40);
    EXPECT_TRUE(h_.game().settings().getBoolForKey("world_2_completed_shown", false));
}
