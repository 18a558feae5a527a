#pragma once

#include <string>
#include <string_view>

class GameConfig;

// The game's achievements, in the order the list shows them: the configured id of each, its name,
// what it asks of the player, the steps that unlock it (0: its event unlocks it at once) and its
// picture.
struct AchievementRow {
    const std::string& (GameConfig::*id)() const;
    const char* title;
    const char* description;
    int totalSteps;
    const char* icon;
};

class Achievements {
public:
    static constexpr int kCount = 11;
    static const AchievementRow kRows[kCount];

    static const std::string& idOf(const AchievementRow& row);
    // The row of a configured id, or null.
    static const AchievementRow* find(std::string_view id);
    // Before an achievement is counted on this desktop: the local game services learn how many
    // steps each configured achievement takes. Defines nothing on a platform with its own account.
    static void defineFor(std::string_view id);
};
