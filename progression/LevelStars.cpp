/*
 * Turns the wall's remaining life into one to three stars and keeps the best result per level in
 * the settings. Writing goes through reading: record compares with best, so a stored value only
 * ever rises.
 */
#include "progression/LevelStars.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"
#include "engine/text/StringFormat.h"

std::string LevelStars::key(int world, int level) {
    return engine::formatString("level_%d_%d_stars", world, level);
}

int LevelStars::forWallLeft(float share, const Tuning::Stars& marks) {
    const float percent = share * 100;
    // The higher mark is tested first. With marks of 80 and 40, a share of 0.5 gives 50 percent
    // and two stars.
    if (percent >= static_cast<float>(marks.threeFromWallPercent)) return 3;
    if (percent >= static_cast<float>(marks.twoFromWallPercent)) return 2;
    return 1;
}

int LevelStars::best(int world, int level) const {
    const int stored = settings_.getIntegerForKey(key(world, level), 0);
    const int kept = std::clamp(stored, 0, kMost);
    if (kept != stored)
        engine::log("LevelStars: %s held %d; read as %d", key(world, level).c_str(), stored, kept);
    return kept;
}

bool LevelStars::record(int world, int level, int stars) {
    // A victory counts as at least one star, so even 0 is stored as 1 over an empty entry. An
    // equal result writes nothing.
    stars = std::clamp(stars, 1, kMost);
    if (stars <= best(world, level)) return false;
    settings_.setIntegerForKey(key(world, level), stars);
    return true;
}
