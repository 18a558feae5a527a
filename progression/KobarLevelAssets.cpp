/*
 * Builds the campaign as a tree of worlds under one root that carries the main score, and looks up
 * level weights in the current tuning. Each kingdom gets its generated levels, then a mission per
 * level, and joins the root last. The missions take their records from the same weight lookup that
 * callers can use for a battle's difficulty.
 */
#include "progression/KobarLevelAssets.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"
#include "services/levels/RecordMission.h"
#include "services/levels/Score.h"
#include "services/levels/World.h"

levels::World* KobarLevelAssets::createInitialWorld() {
    levels::Score* mainScore = levels::Score::create("mainScore_ID", "Main Score", true);
    levels::World* root = levels::World::create("main_world");
    root->addScore(mainScore);

    levels::World* kingdoms[kWorlds];
    for (int i = 0; i < kWorlds; ++i) kingdoms[i] = levels::World::create(kWorldIds[i]);
    // The levels have to be there before addLevelsToWorld runs, as it walks the inner worlds a
    // kingdom already has.
    for (levels::World* kingdom : kingdoms) kingdom->addGeneratedLevels(kLevelsPerWorld);
    for (int i = 0; i < kWorlds; ++i) addLevelsToWorld(kingdoms[i], i + 1);
    for (levels::World* kingdom : kingdoms) root->addInnerWorld(kingdom);
    return root;
}

void KobarLevelAssets::addLevelsToWorld(levels::World* world, int worldNumber) {
    if (!world) return;
    for (int i = 0; i < world->innerWorldCount(); ++i) {
        char missionId[32];
        char scoreId[32];
        // Ids count from 0 and weights from 1: the first level gets "LevelMission0_ID" and the
        // weight of level 1.
        std::snprintf(missionId, sizeof missionId, "LevelMission%d_ID", i);
        std::snprintf(scoreId, sizeof scoreId, "LevelScore%d_ID", i);
        double record = getLevelWeight(worldNumber, i + 1);
        world->innerWorldAt(i)->addMission(
            levels::RecordMission::create(missionId, "Level Mission", scoreId, record));
    }
}

int KobarLevelAssets::getLevelWeight(int world, int level) {
    if (world < 1 || world > kWorlds || level < 1 || level > kLevelsPerWorld) {
        engine::log("KobarLevelAssets: no level %d of world %d; using the nearest", level, world);
        world = std::clamp(world, 1, kWorlds);
        level = std::clamp(level, 1, kLevelsPerWorld);
    }
    // World 0, level 12 is world 1, level 10 by now and reads [0][9]; unclamped, the indexes would
    // leave the table.
    return Tuning::current()
        .levelWeights[static_cast<std::size_t>(world - 1)][static_cast<std::size_t>(level - 1)];
}
