#pragma once

#include <string>

#include "economy/UpgradeLadder.h"

namespace engine {
class SettingsStore;
}

namespace GameManager {

// The upgrade index of every upgradable thing (the weapons, the magic power-ups, the wall) and the
// equipped weapon, all kept in the settings store. An index reads 10 while nothing is stored and
// rises in steps of 10 up to 80; level n of a thing in the store catalogue is index 10 x n.
class Entities {
public:
    explicit Entities(engine::SettingsStore& settings) : settings_(settings) {}
    virtual ~Entities();
    Entities(const Entities&) = delete;
    Entities& operator=(const Entities&) = delete;

    // Raises the index by one step unless it is already at the top.
    void upgrade(const std::string& key);
    int getUpgradeIndex(const std::string& key);

    std::string getPresentWeapon();
    void setPresentWeapon(const std::string& name);

    // The index key of a power-up type (ICE 0, FIREBALL 1, LIGHTNING 2, IDOL 3); "ice" for others.
    std::string getPowerUpString(int type);

    static constexpr int kFirstIndex = UpgradeLadder::kFirstIndex;
    static constexpr int kIndexStep = UpgradeLadder::kIndexStep;
    static constexpr int kLastIndex = UpgradeLadder::kLastIndex;
    static constexpr const char* kPresentWeaponKey = "present_weapon";
    static constexpr const char* kDefaultWeapon = "arrow";
    // The thing of each power-up type, in the order of the types.
    static constexpr UpgradeLadder::ThingId kPowerUpThings[] = {
        UpgradeLadder::kIce, UpgradeLadder::kFireball, UpgradeLadder::kLightning, UpgradeLadder::kIdol};

private:
    int readIndex(const std::string& key);

    engine::SettingsStore& settings_;
};

}  // namespace GameManager
