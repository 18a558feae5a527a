#pragma once

#include "common/Tuning.h"

namespace levels {
class World;
}

// The campaign, fixed in code: four kingdoms (Nri, Benin, Sokoto, Oyo) of ten levels each. The
// weight of every level is the tuning's.
class KobarLevelAssets {
public:
    static constexpr int kWorlds = Tuning::kWorlds;
    static constexpr int kLevelsPerWorld = Tuning::kLevelsPerWorld;

    // The tree handed to the level-progression service at start-up: "main_world" holding the
    // kingdoms "worldA_ID" to "worldD_ID", each with ten generated levels and their missions.
    static levels::World* createInitialWorld();
    // Adds to each level of one kingdom its record mission, watching that level's weight.
    static void addLevelsToWorld(levels::World* world, int worldNumber);
    // The level's weight: its difficulty in battle. Numbers outside 1-4 / 1-10 read the nearest
    // kingdom and level, with a log line.
    static int getLevelWeight(int world, int level);

    static constexpr const char* kWorldIds[kWorlds] = {"worldA_ID", "worldB_ID", "worldC_ID", "worldD_ID"};
};
