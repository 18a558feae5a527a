#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "BalancePlan.h"

namespace balance {

constexpr int kUpgradeKinds = 6;
// In the journal's order.
constexpr const char* kUpgradeNames[kUpgradeKinds] = {"arrow", "wall",     "ice",
                                                      "idol",  "fireball", "lightning"};

// One battle as the game's journal wrote it.
struct Battle {
    LevelId level;
    bool won = false;
    int frames = 0;       // the fight's own
    long long at = -1;    // frames since the game started, at the battle's end; -1 when not told
    double wall = 0;      // percent left
    double progress = 0;  // percent of the way through the level
    int coinsBefore = 0, coinsAfter = 0, goldBefore = 0, goldAfter = 0;
    int powerUps = 0, shots = 0;
    std::array<int, kUpgradeKinds> upgrades{};  // upgrade indices, 10 for none bought
    // Where a lost battle broke: the wave under way (counted from 1; 0 when not told), whether the
    // boss was out, and the wall's life each enemy type took (type, life), in the order written.
    int wave = 0;
    bool boss = false;
    std::vector<std::pair<int, double>> blows;
};

struct RunResult {
    std::vector<Battle> battles;
    std::string stop;  // the journal's stop reason; empty when the run was cut at its frame limit
};

// False with a reason for a line that is not the journal's.
bool parseJournal(const std::vector<std::string>& lines, RunResult& out, std::string& error);

// Upgrade steps bought of a thing with this index.
inline int upgradeSteps(int index) {
    return index > 10 ? (index - 10) / 10 : 0;
}

}  // namespace balance
