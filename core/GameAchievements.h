#pragma once

#include <string>

#include "economy/AchievementBook.h"

// The game's achievements, as the ledger and the screens step, unlock and show them: each call
// goes to the game-services wrapper (online/GPGSManager), which hands it to the platform's game
// services (on this desktop, kept in the save).
class GameAchievements final : public AchievementBook {
public:
    void incrementAchievement(const std::string& achievementId, int steps) override;
    void unlockAchievement(const std::string& achievementId) override;
    // The list of them with the player's progress (the main menu's cup).
    void showAchievements();
    // The leaderboard's id is not passed on: the game has one board.
    void showLeaderBoard(const std::string& leaderboardId);
};
