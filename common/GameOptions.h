#pragma once

#include <cstdint>

#include "common/PlayerSkill.h"

// The command-line switches that game code reads while it runs (the battle playing itself). The
// runner sets them once from the launch options; everything else reads them.
class GameOptions {
public:
    GameOptions() = delete;

    static bool autoplay() { return autoplay_; }
    static void setAutoplay(bool on) { autoplay_ = on; }
    // With autoplay: go on from level to level instead of stopping after one battle.
    static bool campaign() { return campaign_; }
    static void setCampaign(bool on) { campaign_ = on; }
    // With autoplay: who plays the battles (the perfect self-player unless set), and the seed of
    // a simulated player's randomness.
    static const PlayerSkill& player() { return player_; }
    static void setPlayer(const PlayerSkill& skill) { player_ = skill; }
    static std::uint64_t playerSeed() { return playerSeed_; }
    static void setPlayerSeed(std::uint64_t seed) { playerSeed_ = seed; }

private:
    static inline bool autoplay_ = false;
    static inline bool campaign_ = false;
    static inline PlayerSkill player_{};
    static inline std::uint64_t playerSeed_ = 1;
};
