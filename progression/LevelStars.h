#pragma once

#include <string>

#include "common/Tuning.h"

namespace engine {
class SettingsStore;
}

// The stars each won level keeps: its best victory, one to three by the wall's life left, kept in
// the save under "level_W_L_stars". A level won before stars were kept has none stored; it shows
// one, as every victory earns at least that.
class LevelStars {
public:
    static constexpr int kMost = 3;

    explicit LevelStars(engine::SettingsStore& settings) : settings_(settings) {}

    static std::string key(int world, int level);
    // A victory's stars, from the share (0 to 1) of the wall's full life left, by the tuning's marks.
    static int forWallLeft(float share, const Tuning::Stars& marks = Tuning::current().stars);

    // The best stored for a level, 0 to 3 (0: none stored). A stored value out of that range is
    // clamped, with a log line.
    int best(int world, int level) const;
    // Keeps `stars` when it beats the level's best; true when it did.
    bool record(int world, int level, int stars);

private:
    engine::SettingsStore& settings_;
};
