#include <gtest/gtest.h>

#include <vector>

#include "online/GPGSManager.h"

TEST(GPGSManager, TakesNoActionAndReportsEveryCallInOrder) {
    std::vector<GPGSManager::Call> calls;
    GPGSManager::setCallHook([&](const GPGSManager::Call& c) { calls.push_back(c); });
    GPGSManager::BeginUserInitiatedSignIn();
    GPGSManager::UnlockAchievement("a");
    GPGSManager::IncrementAchievement("b", 2);
    GPGSManager::SubmitHighScore(1234567890123ull);
    GPGSManager::ShowAchievements();
    GPGSManager::ShowLeaderboard();
    EXPECT_EQ(GPGSManager::GetGameServices(), nullptr);
    GPGSManager::SignOut();
    GPGSManager::setCallHook({});
    GPGSManager::ShowAchievements();  // unhooked: nothing seen

    const char* order[] = {
        "BeginUserInitiatedSignIn", "UnlockAchievement", "IncrementAchievement", "SubmitHighScore",
        "ShowAchievements",         "ShowLeaderboard",   "GetGameServices",      "SignOut"};
    ASSERT_EQ(calls.size(), std::size(order));
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].operation, order[i]);
    EXPECT_EQ(calls[1].id, "a");
    EXPECT_EQ(calls[2].steps, 2u);
    EXPECT_EQ(calls[3].score, 1234567890123ull);
    EXPECT_FALSE(GPGSManager::isSignedIn);
}
