/*
 * Forwards achievement and leaderboard calls to GPGSManager, passing string ids on as C strings
 * and stopping negative step counts first.
 */
#include "core/GameAchievements.h"

#include "engine/base/Log.h"
#include "online/GPGSManager.h"

void GameAchievements::incrementAchievement(const std::string& achievementId, int steps) {
    // The cast below would turn -1 into 4294967295 with a 32-bit unsigned; zero still goes
    // through.
    if (steps < 0) {
        engine::log("achievements: refusing %d steps for achievement %s", steps, achievementId.c_str());
        return;
    }
    GPGSManager::IncrementAchievement(achievementId.c_str(), static_cast<unsigned>(steps));
}

void GameAchievements::unlockAchievement(const std::string& achievementId) {
    GPGSManager::UnlockAchievement(achievementId.c_str());
}

void GameAchievements::showAchievements() {
    GPGSManager::ShowAchievements();
}

void GameAchievements::showLeaderBoard(const std::string& /*leaderboardId*/) {
    GPGSManager::ShowLeaderboard();
}
