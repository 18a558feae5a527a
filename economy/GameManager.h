#pragma once

#include <string>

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

    static constexpr int kFirstIndex = 10;
    static constexpr int kIndexStep = 10;
    static constexpr int kLastIndex = 80;
    static constexpr const char* kPresentWeaponKey = "present_weapon";
    static constexpr const char* kDefaultWeapon = "arrow";
    static constexpr const char* kPowerUpKeys[] = {"ice", "fireball", "lightning", "sango"};

private:
    int readIndex(const std::string& key);

    engine::SettingsStore& settings_;
};

}  // namespace GameManager
