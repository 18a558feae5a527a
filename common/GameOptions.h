#pragma once

#include <cstdint>

#include "common/PlayerSkill.h"

// The command-line switches that game code reads while it runs (the battle playing itself). The
// runner sets them once from the launch options.
struct GameOptions {
    bool autoplay = false;
    // With autoplay: go on from level to level instead of stopping after one battle.
    bool campaign = false;
    // With autoplay: who plays the battles (the perfect self-player unless set), and the seed of a
    // simulated player's randomness.
    PlayerSkill player{};
    std::uint64_t playerSeed = 1;
};
