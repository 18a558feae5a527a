#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/BattleJournal.h"
#include "common/GameConfig.h"
#include "common/SceneFactory.h"
#include "core/Autopilot.h"
#include "core/GameAchievements.h"
#include "economy/Ledger.h"
#include "economy/UpgradeLadder.h"
#include "engine/platform/GameServices.h"
#include "engine/storage/SettingsStore.h"
#include "services/levels/LevelService.h"
#include "services/store/StoreService.h"

namespace engine {
class Database;
}
namespace GameManager {
class Entities;
}
class DrelkoProfileManager;
class FBManager;
class LevelManager;
class StoreEngine;
class UserProfile;

// The game's rules core: everything the game keeps and decides, in one object that the runner
// makes (a test makes its own) and hands to what needs it. It owns the store, the levels, the
// settings, the achievements, the journal, the configuration, the scenes by name, the upgrade
// ladder and the ledger, all over one save. The scenes, the battle and the HUD take it at creation
// and reach nothing of the game's state any other way.
//
// The store facade, the level manager and the profile are made on first use, as they always were:
// each logs its creation then.
class Game {
public:
    // Declares every table of the save in `save` (open or not yet), so its opening checks them all,
    // and installs the desktop's game services (achievements in the save) for as long as it lives.
    explicit Game(engine::Database& save);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::Database& save() { return save_; }
    engine::SettingsStore& settings() { return settings_; }
    store::StoreService& storeService() { return storeService_; }
    levels::LevelService& levelService() { return levelService_; }
    // The achievements as the game steps, unlocks and shows them.
    GameAchievements& achievements() { return achievements_; }
    // Where this desktop keeps them and their progress: in the save.
    engine::LocalGameServices& gameServices() { return gameServices_; }

    const GameConfig& config() const { return config_; }
    // Reads another configuration (GameConfig::load); the achievements follow its ids.
    bool loadConfig(const std::string& path, std::string* error = nullptr);
    // What plays the game when it plays itself; null while a person plays.
    Autopilot* autopilot() const { return autopilot_; }
    void setAutopilot(Autopilot* autopilot) { autopilot_ = autopilot; }
    BattleJournal& journal() { return journal_; }
    SceneFactory& scenes() { return scenes_; }

    // Every upgradable thing and its goods with their prices; made on first use (the launch makes
    // the store's catalogue from it) at the prices set by then.
    const UpgradeLadder& ladder();
    // The prices the ladder is made with (the tuning's in use at its first use, unless this is
    // called before).
    void setPrices(const UpgradeLadder::Prices& prices);

    StoreEngine& store();
    GameManager::Entities& upgrades();
    LevelManager& levels();
    // Books every game event; made over the store, the upgrades and the levels, with the payouts of
    // the tuning in use then.
    Ledger& ledger();
    UserProfile& profile();
    // Made on first use, which starts the launch exchange with the profile server.
    DrelkoProfileManager& profileManager();
    FBManager& facebook();

private:
    engine::Database& save_;
    engine::SettingsStore settings_;
    store::StoreService storeService_;
    levels::LevelService levelService_;
    engine::LocalGameServices gameServices_;
    GameAchievements achievements_;
    GameConfig config_;
    Autopilot* autopilot_ = nullptr;
    BattleJournal journal_;
    SceneFactory scenes_;
    std::optional<UpgradeLadder::Prices> prices_;
    std::unique_ptr<UpgradeLadder> ladder_;

    std::unique_ptr<StoreEngine> store_;
    std::unique_ptr<GameManager::Entities> upgrades_;
    std::unique_ptr<LevelManager> levels_;
    std::unique_ptr<Ledger> ledger_;
    std::unique_ptr<UserProfile> profile_;
    std::unique_ptr<DrelkoProfileManager> profileManager_;
    std::unique_ptr<FBManager> facebook_;
};
