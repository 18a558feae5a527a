#include "economy/GameManager.h"

#include <algorithm>
#include <iterator>

#include "engine/storage/SettingsStore.h"

namespace GameManager {

Entities* Entities::getInstance() {
    static Entities* instance = new Entities();
    return instance;
}

Entities::~Entities() = default;

int Entities::readIndex(const std::string& key) {
    int index = engine::SettingsStore::getInstance().getIntegerForKey(key, kFirstIndex);
    // A stored value outside the ladder (a hand-edited or damaged setting) reads as its nearest end,
    // so the battle never looks for an arrow picture or a range that does not exist.
    return std::clamp(index, kFirstIndex, kLastIndex);
}

void Entities::upgrade(const std::string& key) {
    int index = readIndex(key);
    if (index < kLastIndex)
        engine::SettingsStore::getInstance().setIntegerForKey(key, std::min(index + kIndexStep, kLastIndex));
}

int Entities::getUpgradeIndex(const std::string& key) {
    return readIndex(key);
}

std::string Entities::getPresentWeapon() {
    return engine::SettingsStore::getInstance().getStringForKey(kPresentWeaponKey, kDefaultWeapon);
}

void Entities::setPresentWeapon(const std::string& name) {
    engine::SettingsStore::getInstance().setStringForKey(kPresentWeaponKey, name);
}

std::string Entities::getPowerUpString(int type) {
    if (type < 0 || type >= static_cast<int>(std::size(kPowerUpKeys))) return kPowerUpKeys[0];
    return kPowerUpKeys[type];
}

}  // namespace GameManager
