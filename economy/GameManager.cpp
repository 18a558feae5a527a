#include "economy/GameManager.h"

#include <algorithm>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"

namespace GameManager {

Entities::~Entities() = default;

int Entities::readIndex(const std::string& key) {
    const int stored = settings_.getIntegerForKey(key, kFirstIndex);
    // A stored value off the ladder (a hand-edited or damaged setting) reads as the nearest rung, so
    // the battle never looks for an arrow picture or a range that does not exist and the armoury
    // always has a next good to sell. Halfway rounds down: a bad file never gives a level away.
    const int clamped = std::clamp(stored, kFirstIndex, kLastIndex);
    const int index = (clamped + kIndexStep / 2 - 1) / kIndexStep * kIndexStep;
    if (index != stored)
        engine::log("GameManager: upgrade index of %s reads %d; using %d", key.c_str(), stored, index);
    return index;
}

void Entities::upgrade(const std::string& key) {
    int index = readIndex(key);
    if (index < kLastIndex) settings_.setIntegerForKey(key, std::min(index + kIndexStep, kLastIndex));
}

int Entities::getUpgradeIndex(const std::string& key) {
    return readIndex(key);
}

std::string Entities::getPresentWeapon() {
    return settings_.getStringForKey(kPresentWeaponKey, kDefaultWeapon);
}

void Entities::setPresentWeapon(const std::string& name) {
    settings_.setStringForKey(kPresentWeaponKey, name);
}

std::string Entities::getPowerUpString(int type) {
    if (type < 0 || type >= static_cast<int>(std::size(kPowerUpThings))) type = 0;
    return UpgradeLadder::thing(kPowerUpThings[type]).key;
}

}  // namespace GameManager
