#pragma once

#include <cstdint>

#include "selfplay/PlayerSkill.h"

// How the game plays itself (--autoplay): the runner sets them from the launch options.
struct SelfPlayOptions {
    // Go on from level to level instead of stopping after one battle.
    bool campaign = false;
    // Who plays the battles (the perfect self-player unless set), and the seed of a simulated
    // player's randomness.
    PlayerSkill player{};
    std::uint64_t playerSeed = 1;
    // Where a player who buys by need asks what to buy; -1 for nowhere.
    int adviceFd = -1;
};
