#pragma once

#include <string>

namespace engine {
class SettingsStore;
}
namespace store {
class StoreService;
}

// The one door to the store's balances and purchases and to the small persisted flags and counters
// of the settings store (the achievements are the game's own: core/GameAchievements). A failed
// store call is logged and answered with false; the caller decides what the player sees.
class StoreEngine {
public:
    // Logs its creation, as the game always has: "creating a StoreEngine singleton class".
    StoreEngine(store::StoreService& service, engine::SettingsStore& settings);
    virtual ~StoreEngine();
    StoreEngine(const StoreEngine&) = delete;
    StoreEngine& operator=(const StoreEngine&) = delete;

    // --- store balances ---------------------------------------------------------------------------
    int getItem(const std::string& itemId);
    bool buyItem(const std::string& itemId);
    bool giveItem(const std::string& itemId, int amount);
    bool takeItem(const std::string& itemId, int amount);

    // --- persisted decisions (bool, default false) and counts (int, default 0) --------------------
    void setDecision(const std::string& key, bool value);
    bool getDecision(const std::string& key);
    void addCount(const std::string& key, int amount);
    int getCount(const std::string& key);
    void setCount(const std::string& key, int value);

    // Set once the player has been through the first battle's tutorial.
    static constexpr const char* kNotNewUser = "not_new_user";
    // Every arrow kill of every battle, added up at the end of each.
    static constexpr const char* kTotalKills = "total_number_of_kills";
    // Set once the player has been congratulated on reaching the world (5: the whole campaign).
    static std::string worldCompletedShown(int world) {
        return "world_" + std::to_string(world) + "_completed_shown";
    }

    // The tag every failed store call is logged under.
    static constexpr const char* kErrorTag = "StoreScene::getItemBalance";

private:
    store::StoreService& service_;
    engine::SettingsStore& settings_;
};
