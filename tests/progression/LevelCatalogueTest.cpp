/*
 * Pins down the campaign's fixed data: level weights, the enemies and boss flags derived for each
 * level, the tree of worlds with their missions, and the story texts. The weight is the common
 * thread, since it is also the level's difficulty and the record its mission asks for. Some
 * expectations are literal numbers and others are worked out by a rule over all forty levels, so
 * an error in the rule and an error in the table show up separately.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "progression/KobarLevelAssets.h"
#include "progression/LevelData.h"
#include "progression/LevelManager.h"
#include "services/levels/World.h"
#include "support/GameHarness.h"
#include "support/ShippedResources.h"  // the weights are the shipped tuning's

namespace {
struct WeightSpot {
    int world, level, weight;
};
}  // namespace

TEST(LevelWeights, SpotChecksIncludingTheDips) {
    // The last level of each row, a few rows' odd values and the dips: a slipped row or column
    // moves at least one of them.
    const WeightSpot spots[] = {
        {1, 1, 20},  {1, 4, 40}, {1, 5, 30}, {1, 10, 70},  {2, 7, 70}, {2, 8, 50}, {2, 9, 70},
        {2, 10, 90}, {3, 3, 65}, {3, 8, 75}, {3, 10, 110}, {4, 6, 95}, {4, 8, 80}, {4, 10, 200},
    };
    for (const WeightSpot& s : spots)
        EXPECT_EQ(KobarLevelAssets::getLevelWeight(s.world, s.level), s.weight) << s.world << "-" << s.level;
    // States the dips as relations besides the exact values above: 2-8 at 50 lies below both
    // neighbours at 70, and 1-5 at 30 lies below 1-4 at 40. Retuning the numbers may not flatten
    // them unnoticed.
    EXPECT_LT(KobarLevelAssets::getLevelWeight(2, 8), KobarLevelAssets::getLevelWeight(2, 7));
    EXPECT_LT(KobarLevelAssets::getLevelWeight(2, 8), KobarLevelAssets::getLevelWeight(2, 9));
    EXPECT_LT(KobarLevelAssets::getLevelWeight(1, 5), KobarLevelAssets::getLevelWeight(1, 4));
}

TEST(LevelWeights, NumbersOutsideTheCampaignReadTheNearestLevel) {
    engine::LogCapture logs;
    // World and level are each pulled to the nearest valid number: 5-1 reads 4-1, which is 60, and
    // 0-11 reads 1-10, which is 70. The two calls leave two log lines.
    EXPECT_EQ(KobarLevelAssets::getLevelWeight(5, 1), 60);
    EXPECT_EQ(KobarLevelAssets::getLevelWeight(0, 11), 70);
    EXPECT_EQ(logs.lines().size(), 2u);
}

TEST(LevelData, EnemyTypesAndBossFlagsOfEveryLevel) {
    // Each kingdom has three regular enemy types of its own, numbered on from the kingdom before:
    // kingdom w starts at 3 * (w - 1) + 1.
    const int base[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    for (int w = 1; w <= 4; ++w) {
        for (int l = 1; l <= 10; ++l) {
            SCOPED_TRACE(std::to_string(w) + "-" + std::to_string(l));
            engine::RefPtr<LevelData> d = LevelManager::getLevelData(nullptr, w, l);
            ASSERT_TRUE(d);
            std::vector<int> expected(std::begin(base[w - 1]), std::end(base[w - 1]));
            // Levels 4, 7 and 10 add one type from 13 to 16, and level 10 adds a second from 17 to
            // 20. For 4-10 that gives 10, 11, 12, then 12 + 4 = 16 and 16 + 4 = 20. The order
            // matters, as the vectors are compared element by element.
            if (l == 4 || l == 7 || l == 10) expected.push_back(12 + w);
            if (l == 10) expected.push_back(16 + w);
            EXPECT_EQ(d->getEnemiesType(), expected);
            EXPECT_EQ(d->isBigGuy(), l == 4 || l == 7 || l == 10);
            EXPECT_EQ(d->isMasquerade(), l == 10);
            EXPECT_FLOAT_EQ(d->getLevelDifficulty(),
                            static_cast<float>(KobarLevelAssets::getLevelWeight(w, l)));
        }
    }
    // The pool is one shared instance, so it is emptied at the end to keep this test's objects
    // from carrying over into the next.
    engine::AutoreleasePool::getInstance().clear();
}

TEST(LevelData, TheTwoWorkedExamples) {
    engine::RefPtr<LevelData> first = LevelManager::getLevelData(nullptr, 1, 1);
    EXPECT_FLOAT_EQ(first->getLevelDifficulty(), 20.0f);
    EXPECT_EQ(first->getEnemiesType(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(first->isBigGuy());
    engine::RefPtr<LevelData> last = LevelManager::getLevelData(nullptr, 4, 10);
    EXPECT_FLOAT_EQ(last->getLevelDifficulty(), 200.0f);
    EXPECT_EQ(last->getEnemiesType(), (std::vector<int>{10, 11, 12, 16, 20}));
    EXPECT_TRUE(last->isBigGuy());
    EXPECT_TRUE(last->isMasquerade());
    engine::RefPtr<LevelData> boss = LevelManager::getLevelData(nullptr, 3, 7);
    // The middle boss level gets the type 12 + 3 = 15 but no masquerade type, which belongs to
    // level 10.
    EXPECT_EQ(boss->getEnemiesType(), (std::vector<int>{7, 8, 9, 15}));
    EXPECT_FALSE(boss->isMasquerade());
    engine::AutoreleasePool::getInstance().clear();
}

TEST(LevelData, EnemyTypesComeBackAsACopy) {
    engine::RefPtr<LevelData> d = LevelManager::getLevelData(nullptr, 2, 4);
    std::vector<int> types = d->getEnemiesType();
    // Both a longer list and a changed element are tried on the returned vector; the level must
    // still answer with its own four types, where 14 is 12 + 2.
    types.push_back(99);
    types[0] = 0;
    EXPECT_EQ(d->getEnemiesType(), (std::vector<int>{4, 5, 6, 14}));
    d->setLevelDifficulty(12.5f);
    EXPECT_FLOAT_EQ(d->getLevelDifficulty(), 12.5f);
    engine::AutoreleasePool::getInstance().clear();
}

TEST(LevelData, OnlyTheRegularLevelsOfTheFirstKingdomLogTheirCreation) {
    engine::LogCapture logs;
    LevelManager::getLevelData(nullptr, 1, 2);
    EXPECT_EQ(logs.count("creating LevelData..."), 1);
    // None of these three may add a line: 1-4 and 1-10 are boss levels, and 2-2 is a regular level
    // of another kingdom. The count therefore stays at the 1 that 1-2 left.
    LevelManager::getLevelData(nullptr, 1, 4);
    LevelManager::getLevelData(nullptr, 1, 10);
    LevelManager::getLevelData(nullptr, 2, 2);
    EXPECT_EQ(logs.count("creating LevelData..."), 1);
    engine::AutoreleasePool::getInstance().clear();
}

TEST(InitialWorld, FourKingdomsOfTenLevelsWithTheirMissions) {
    engine::RefPtr<levels::World> root = KobarLevelAssets::createInitialWorld();
    EXPECT_EQ(root->getId(), "main_world");
    ASSERT_EQ(root->getScores().size(), 1u);
    EXPECT_EQ(root->getScores()[0]->getId(), "mainScore_ID");
    EXPECT_EQ(root->getScores()[0]->getName(), "Main Score");
    EXPECT_TRUE(root->getScores()[0]->isHigherBetter());
    ASSERT_EQ(root->innerWorldCount(), 4);
    const char* ids[] = {"worldA_ID", "worldB_ID", "worldC_ID", "worldD_ID"};
    // k and i count from 0, as the ids do, while getLevelWeight counts from 1, hence the + 1 on
    // both below. The mission and score ids carry only the level index, so LevelMission0_ID occurs
    // in every kingdom and identifies a mission only together with its world.
    for (int k = 0; k < 4; ++k) {
        levels::World* kingdom = root->innerWorldAt(k);
        EXPECT_EQ(kingdom->getId(), ids[k]);
        ASSERT_EQ(kingdom->innerWorldCount(), 10);
        for (int i = 0; i < 10; ++i) {
            levels::World* level = kingdom->innerWorldAt(i);
            ASSERT_NE(level->asLevel(), nullptr);
            ASSERT_EQ(level->getMissions().size(), 1u);
            levels::RecordMission* m = level->getMissions()[0];
            EXPECT_EQ(m->getId(), "LevelMission" + std::to_string(i) + "_ID");
            EXPECT_EQ(m->getName(), "Level Mission");
            EXPECT_EQ(m->getScoreId(), "LevelScore" + std::to_string(i) + "_ID");
            EXPECT_DOUBLE_EQ(m->getDesiredRecord(), KobarLevelAssets::getLevelWeight(k + 1, i + 1));
        }
    }
    // The loop compares with getLevelWeight itself and would follow a wrong table, so 4-1 and 4-10
    // are checked against plain numbers as well.
    EXPECT_DOUBLE_EQ(root->innerWorldAt(3)->innerWorldAt(0)->getMissions()[0]->getDesiredRecord(), 60.0);
    EXPECT_DOUBLE_EQ(root->innerWorldAt(3)->innerWorldAt(9)->getMissions()[0]->getDesiredRecord(), 200.0);
    engine::AutoreleasePool::getInstance().clear();
}

TEST(WorldStory, EachKingdomAndTheRest) {
    GameHarness h;
    // Points into the harness's game, so h has to stay alive for as long as m is used.
    LevelManager* m = &h.game().levels();
    EXPECT_EQ(m->getWorldStory(1),
              "The Nri kingdom of the east\nhas marked your kingdom and\nits citizens for conquering.\n"
              "Defend your kingdom from\nNri...");
    EXPECT_EQ(
        m->getWorldStory(2),
        "The Benin kingdom has noticed\nyour kingdom's wealth and\nwants to exploit it for\nthemselves.\n"
        "Defend your clan from\nBenin...");
    EXPECT_EQ(m->getWorldStory(3),
              "The Sultan of Sokoto has been\nmarching southwards towards\nyour territory,protect your\n"
              "territorial integrity from\nSokoto...");
    EXPECT_EQ(m->getWorldStory(4),
              "The Oyo empire of the west\nhas marked your kingdom and\nits citizens for conquering.\n"
              "Defend your kingdom from\nOyo...");
    // Unlike the weights, a world number outside 1 to 4 does not fall to the nearest kingdom here
    // but gets one common text.
    for (int w : {0, 5, -1}) EXPECT_EQ(m->getWorldStory(w), "FIGHT TO THE LAST MAN") << w;
}
