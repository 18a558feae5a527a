/*
 * Calls the static game-services functions in a known order and compares what a hook saw with that
 * order and with the arguments given. It then reads the achievement progress back from the game's
 * own store, which shows that the calls changed the save and were not just reported.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/GameConfig.h"
#include "engine/platform/GameServices.h"
#include "engine/testing/Harness.h"
#include "online/Achievements.h"
#include "online/GPGSManager.h"
#include "support/GameHarness.h"

TEST(GPGSManager, ReportsEveryCallInOrderAndKeepsTheAchievementsInTheSave) {
    GameHarness h;
    std::vector<GPGSManager::Call> calls;
    GPGSManager::setCallHook([&](const GPGSManager::Call& c) { calls.push_back(c); });
    const std::string& nri = h.game().config().nriDefeatedAchievementId();
    const std::string& kills = h.game().config().killAchievementId1();
    GPGSManager::BeginUserInitiatedSignIn();
    GPGSManager::UnlockAchievement(nri.c_str());
    GPGSManager::IncrementAchievement(kills.c_str(), 2);
    // Larger than 32 bits can hold (4,294,967,295), so a narrowed score would fail the comparison
    // below.
    GPGSManager::SubmitHighScore(1234567890123ull);
    GPGSManager::ShowAchievements();
    GPGSManager::ShowLeaderboard();
    EXPECT_EQ(GPGSManager::GetGameServices(), nullptr);
    GPGSManager::SignOut();
    // The hook is static and captures the local vector, so it has to be removed before the test
    // returns.
    GPGSManager::setCallHook({});
    GPGSManager::ShowAchievements();  // unhooked: nothing seen

    const char* order[] = {
        "BeginUserInitiatedSignIn", "UnlockAchievement", "IncrementAchievement", "SubmitHighScore",
        "ShowAchievements",         "ShowLeaderboard",   "GetGameServices",      "SignOut"};
    // Stops the test on a mismatch, since the loop uses the length of calls to index order.
    ASSERT_EQ(calls.size(), std::size(order));
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].operation, order[i]);
    EXPECT_EQ(calls[1].id, nri);
    EXPECT_EQ(calls[2].steps, 2u);
    EXPECT_EQ(calls[3].score, 1234567890123ull);
    EXPECT_FALSE(GPGSManager::isSignedIn);

    // The achievements reached the game's store in the save, which knows the catalogue's totals.
    auto& store = h.game().gameServices();
    EXPECT_TRUE(store.progress(nri).unlocked);
    // Two steps are kept as progress but do not unlock this achievement, while the one above was
    // unlocked outright.
    EXPECT_EQ(store.progress(kills).steps, 2);
    EXPECT_FALSE(store.progress(kills).unlocked);
    for (const AchievementRow& row : Achievements::kRows)
        EXPECT_EQ(store.totalSteps(Achievements::idOf(row, h.game().config())), row.totalSteps) << row.title;
}
