#pragma once

#include <string>

// What the ledger books of the game's achievements when an event earns them. The achievements
// live beside the economy, in the game's services (online/); the game's core hands the ledger the
// achievements it answers to.
class AchievementBook {
public:
    // Steps below zero are refused.
    virtual void incrementAchievement(const std::string& achievementId, int steps) = 0;
    virtual void unlockAchievement(const std::string& achievementId) = 0;

protected:
    ~AchievementBook() = default;
};
