/*
 * Creates and fills one level's battle parameters, as an object the autorelease pool owns until
 * someone retains it.
 */
#include "progression/LevelData.h"

#include <new>

LevelData* LevelData::create(int difficulty, std::vector<int> enemyTypes, bool masquerade, bool bigGuy) {
    // The nothrow form gives null when the object's own memory cannot be had, so create() can
    // return null.
    auto* data = new (std::nothrow) LevelData(difficulty, std::move(enemyTypes), masquerade, bigGuy);
    if (data) data->autorelease();
    return data;
}

LevelData::LevelData(int difficulty, std::vector<int> enemyTypes, bool masquerade, bool bigGuy)
    : masquerade_(masquerade),
      bigGuy_(bigGuy),
      enemyTypes_(std::move(enemyTypes)),
      levelDifficulty_(static_cast<float>(difficulty)) {}

LevelData::~LevelData() = default;
