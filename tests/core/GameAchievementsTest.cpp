#include <gtest/gtest.h>

#include <vector>

#include "core/Game.h"
#include "online/GPGSManager.h"
#include "support/GameHarness.h"

// Each call reaches the game-services wrapper as it was made, and the save keeps what it stepped.
TEST(GameAchievements, StepsUnlocksAndTheListGoToTheGameServicesWrapper) {
    GameHarness h;
    std::vector<GPGSManager::Call> calls;
    GPGSManager::setCallHook([&](const GPGSManager::Call& c) { calls.push_back(c); });
    GameAchievements& achievements = h.game().achievements();
    const std::string& ice = h.game().config().iceAchievementId();
    achievements.unlockAchievement("nri");
    achievements.incrementAchievement(ice, 3);
    achievements.incrementAchievement(ice, -2);  // refused, with a line
    achievements.showAchievements();
    achievements.showLeaderBoard("board");
    GPGSManager::setCallHook({});

    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].operation, "UnlockAchievement");
    EXPECT_EQ(calls[0].id, "nri");
    EXPECT_EQ(calls[1].operation, "IncrementAchievement");
    EXPECT_EQ(calls[1].steps, 3u);
    EXPECT_EQ(calls[2].operation, "ShowAchievements");
    EXPECT_EQ(calls[3].operation, "ShowLeaderboard");
    EXPECT_EQ(calls[3].id, "");  // the board's id is not passed on
    EXPECT_TRUE(h.log().contains("achievements: refusing -2 steps for achievement " + ice));
    EXPECT_EQ(h.game().gameServices().progress(ice).steps, 3);
}
