#pragma once

#include <string>
#include <string_view>

class GameConfig;
namespace engine {
class LocalGameServices;
}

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

    static const std::string& idOf(const AchievementRow& row, const GameConfig& config);
    // The row of a configured id, or null.
    static const AchievementRow* find(std::string_view id, const GameConfig& config);
    // Tells the desktop's game services how many steps each configured achievement takes, before
    // any is counted and again whenever another configuration is read (the ids change with it).
    static void defineAll(engine::LocalGameServices& services, const GameConfig& config);
};
