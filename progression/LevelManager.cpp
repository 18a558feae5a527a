/*
 * Finds the level to fight by walking the level service's tree in order, and keeps its world
 * number, level number and LevelData for later readers. A won level can be chosen for a replay,
 * and getLevelToPlay decides between that choice and the first open level. Completion itself stays
 * in the service, so the present fields are only as fresh as the last getPresentLevel or
 * getLevelToPlay call. Worlds and levels count from 1 here, while the tree and the tables count
 * from 0.
 */
#include "progression/LevelManager.h"

#include <algorithm>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Transaction.h"
#include "progression/KobarLevelAssets.h"
#include "services/levels/Level.h"
#include "services/levels/LevelService.h"

LevelManager::LevelManager(levels::LevelService& service, engine::Database& save)
    : service_(service), save_(save) {
    engine::log("creating a LevelManager singleton class");
}

LevelManager::~LevelManager() = default;

// A null clears the present record but is not added to the kept ones.
void LevelManager::setPresentLevelData(LevelData* data) {
    if (data) {
        // The oldest record goes before the new one enters, so the list never exceeds
        // kKeptRecords. If the erased record is still the present one, presentLevelData_ holds it
        // until the assignment below.
        if (handedOut_.size() >= kKeptRecords) handedOut_.erase(0);
        handedOut_.pushBack(data);
    }
    presentLevelData_ = data;
}

LevelData* LevelManager::getLevelData(levels::World* /*level*/, int world, int levelNumber) {
    if (world < 1 || world > KobarLevelAssets::kWorlds || levelNumber < 1 ||
        levelNumber > KobarLevelAssets::kLevelsPerWorld)
        engine::log("LevelManager: no level %d of world %d; using the nearest", levelNumber, world);
    // From here on the numbers are in range, so getLevelWeight has nothing to clamp and does not
    // log the same mistake again. World 5, level 0 becomes world 4, level 1.
    const int w = std::clamp(world, 1, KobarLevelAssets::kWorlds);
    const int l = std::clamp(levelNumber, 1, KobarLevelAssets::kLevelsPerWorld);
    const WorldEnemies& enemies = kWorldEnemies[w - 1];
    std::vector<int> types(std::begin(enemies.base), std::end(enemies.base));
    bool bigGuy = false;
    bool masquerade = false;
    // Levels 4 and 7 bring the big guy, level 10 both bosses, the others just the base types. The
    // order of the pushes matters, as readers tell the types by position: world 2, level 4 gives
    // {4, 5, 6, 14}, and world 2, level 10 gives {4, 5, 6, 14, 18}.
    if (l == 4 || l == 7) {
        types.push_back(enemies.bigGuy);
        bigGuy = true;
    } else if (l == 10) {
        types.push_back(enemies.bigGuy);
        types.push_back(enemies.masquerade);
        bigGuy = true;
        masquerade = true;
    } else if (w == 1) {
        engine::log("creating LevelData...");
    }
    return LevelData::create(KobarLevelAssets::getLevelWeight(w, l), std::move(types), masquerade, bigGuy);
}

// Without a campaign it returns before touching the present fields, which keep their earlier
// values.
levels::Level* LevelManager::getPresentLevel() {
    levels::World* root = service_.worldById("main_world");
    if (!root) {
        engine::log("LevelManager: the level service has no campaign");
        return nullptr;
    }
    for (int k = 0; k < root->innerWorldCount(); ++k) {
        engine::log("Looping The MainWorld");
        levels::World* kingdom = root->innerWorldAt(k);
        // Skips a finished kingdom without looking at its levels.
        if (kingdom->isCompleted()) continue;
        for (int j = 0; j < kingdom->innerWorldCount(); ++j) {
            engine::log("Looping The FirstWorld");
            levels::World* level = kingdom->innerWorldAt(j);
            if (level->isCompleted()) continue;
            engine::log("Found Uncompleted Level");
            // The data and both numbers are set together, so readers never see one level's number
            // with another's enemies. With k = 1 and j = 3 this is world 2, level 4.
            setPresentLevelData(getLevelData(level, k + 1, j + 1));
            setPresentWorldID(k + 1);
            setPresentLevelID(j + 1);
            return level->asLevel();
        }
    }
    // Everything is completed: the first level again, under a world number that names no kingdom.
    levels::World* kingdom = root->innerWorldAt(0);
    levels::World* first = kingdom ? kingdom->innerWorldAt(0) : nullptr;
    setPresentLevelData(getLevelData(first, 1, 1));
    // The data is that of world 1, level 1, but the world number is 5, which lets readers tell a
    // finished campaign from a fresh one. getWorldStory(5) then falls through to the story for
    // unknown worlds.
    setPresentWorldID(kAllCompletedWorld);
    setPresentLevelID(1);
    return first ? first->asLevel() : nullptr;
}

std::string LevelManager::getWorldStory(int world) {
    if (world < 1 || world > static_cast<int>(std::size(kWorldStories))) return kUnknownWorldStory;
    return kWorldStories[world - 1];
}

void LevelManager::resetGameLevels() {
    levels::World* root = service_.worldById("main_world");
    if (!root) {
        engine::log("LevelManager: the level service has no campaign");
        return;
    }
    // All forty levels in one transaction: a crash never leaves a mix of done and undone.
    engine::Transaction restart(save_);
    for (int k = 0; k < root->innerWorldCount(); ++k) {
        engine::log("Looping The MainWorld");
        levels::World* kingdom = root->innerWorldAt(k);
        if (kingdom->isCompleted()) continue;
        for (int j = 0; j < kingdom->innerWorldCount(); ++j) {
            engine::log("Looping The FirstWorld");
            levels::World* level = kingdom->innerWorldAt(j);
            if (level->isCompleted()) level->setCompleted(false);
        }
    }
    if (restart.commit())
        engine::log("LevelManager: the campaign starts over");
    else
        engine::log("LevelManager: the restart of the campaign could not be kept");
}

// Changes only the completion flags; the present fields follow at the next getPresentLevel.
bool LevelManager::makePresent(int world, int level) {
    if (world < 1 || world > KobarLevelAssets::kWorlds || level < 1 ||
        level > KobarLevelAssets::kLevelsPerWorld)
        return false;
    levels::World* root = service_.worldById("main_world");
    if (!root) {
        engine::log("LevelManager: the level service has no campaign");
        return false;
    }
    for (int k = 0; k < root->innerWorldCount(); ++k) {
        levels::World* kingdom = root->innerWorldAt(k);
        for (int j = 0; j < kingdom->innerWorldCount(); ++j) {
            // For world 2, level 3 this is true for all of world 1 and for levels 1 and 2 of world
            // 2, and false from 2-3 onward.
            const bool before = k + 1 < world || (k + 1 == world && j + 1 < level);
            levels::World* l = kingdom->innerWorldAt(j);
            // Writes only the flags that differ, so a repeated call with the same level sets
            // nothing.
            if (l->isCompleted() != before) l->setCompleted(before);
        }
    }
    return true;
}

namespace {
// Turns numbers counted from 1 into a node of the tree, or null when the campaign, the kingdom or
// the level is not there. The bounds come from the tree itself, not from the constants.
levels::World* levelOf(levels::LevelService& service, int world, int level) {
    levels::World* root = service.worldById("main_world");
    if (!root || world < 1 || world > root->innerWorldCount()) return nullptr;
    levels::World* kingdom = root->innerWorldAt(world - 1);
    if (!kingdom || level < 1 || level > kingdom->innerWorldCount()) return nullptr;
    return kingdom->innerWorldAt(level - 1);
}
}  // namespace

bool LevelManager::isCompleted(int world, int level) const {
    levels::World* l = levelOf(service_, world, level);
    return l && l->isCompleted();
}

// Adds each answer as 0 or 1. A world that does not exist gives 0, since isCompleted is false for
// its levels.
int LevelManager::levelsWon(int world) const {
    int won = 0;
    for (int level = 1; level <= KobarLevelAssets::kLevelsPerWorld; ++level) won += isCompleted(world, level);
    return won;
}

bool LevelManager::chooseLevel(int world, int level) {
    // Cleared before the check, so a refused choice also drops the earlier one instead of leaving
    // it to be replayed.
    clearChosenLevel();
    if (!isCompleted(world, level)) return false;
    chosenWorld_ = world;
    chosenLevel_ = level;
    return true;
}

levels::Level* LevelManager::getLevelToPlay() {
    if (!hasChosenLevel()) return getPresentLevel();
    levels::World* level = levelOf(service_, chosenWorld_, chosenLevel_);
    // The choice was valid when made but its level can no longer be found: forget it and play the
    // present level, so that later calls do not try it again.
    if (!level) {
        clearChosenLevel();
        return getPresentLevel();
    }
    engine::log("LevelManager: level %d-%d again", chosenWorld_, chosenLevel_);
    // The same three fields getPresentLevel fills, so a battle reads a replay just as it reads a
    // new level.
    setPresentLevelData(getLevelData(level, chosenWorld_, chosenLevel_));
    setPresentWorldID(chosenWorld_);
    setPresentLevelID(chosenLevel_);
    return level->asLevel();
}
