#pragma once

namespace levels {
class World;
}

// The campaign, fixed in code: four kingdoms (Nri, Benin, Sokoto, Oyo) of ten levels each, and
// the weight of every level.
class KobarLevelAssets {
public:
    static constexpr int kWorlds = 4;
    static constexpr int kLevelsPerWorld = 10;

    // The tree handed to the level-progression service at start-up: "main_world" holding the
    // kingdoms "worldA_ID" to "worldD_ID", each with ten generated levels and their missions.
    static levels::World* createInitialWorld();
    // Adds to each level of one kingdom its record mission, watching that level's weight.
    static void addLevelsToWorld(levels::World* world, int worldNumber);
    // The level's weight: its difficulty in battle. Numbers outside 1-4 / 1-10 read the nearest
    // kingdom and level, with a log line.
    static int getLevelWeight(int world, int level);

    static constexpr const char* kWorldIds[kWorlds] = {"worldA_ID", "worldB_ID", "worldC_ID", "worldD_ID"};

    // The dips (world 1 level 5, world 2 level 8, ...) are part of the campaign's pacing.
    static constexpr int kLevelWeights[kWorlds][kLevelsPerWorld] = {
        {20, 25, 30, 40, 30, 45, 50, 45, 60, 70},
        {40, 45, 50, 60, 50, 60, 70, 50, 70, 90},
        {50, 60, 65, 70, 60, 70, 90, 75, 90, 110},
        {60, 65, 70, 80, 80, 95, 100, 80, 100, 200},
    };
};
