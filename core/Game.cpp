/*
 * Builds the members that live as long as the game over one save, and makes the rest on first
 * call, keeping each for later calls. Asking for one part can make others: the ledger pulls in the
 * store, upgrades, levels and ladder, and the Facebook manager pulls in the profile manager and,
 * through it, the profile. Configuration and prices therefore have to be set before the parts that
 * read them are made.
 */
#include "core/Game.h"

#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "online/Achievements.h"
#include "online/DrelkoProfileManager.h"
#include "online/FBManager.h"
#include "online/UserProfile.h"
#include "progression/LevelManager.h"

Game::Game(engine::Database& save)
    : save_(save), settings_(save), storeService_(save), levelService_(save), gameServices_(save) {
    Achievements::defineAll(gameServices_, config_);
    engine::GameServices::setInstance(&gameServices_);
}

Game::~Game() {
    // Clears the global pointer only while it still names this object's services, so a second Game
    // that has installed its own keeps them.
    if (engine::GameServices::getInstance() == &gameServices_) engine::GameServices::setInstance(nullptr);
}

bool Game::loadConfig(const std::string& path, std::string* error) {
    if (!config_.load(path, error)) return false;
    Achievements::defineAll(gameServices_, config_);
    return true;
}

const UpgradeLadder& Game::ladder() {
    if (!ladder_)
        ladder_ =
            std::make_unique<UpgradeLadder>(prices_ ? *prices_ : UpgradeLadder::pricesOf(Tuning::current()));
    return *ladder_;
}

void Game::setPrices(const UpgradeLadder::Prices& prices) {
    // Calling ledger() also makes the ladder, so prices set after that are refused too.
    if (ladder_) {
        engine::log("Game: the prices come after the ladder was made; they are not used");
        return;
    }
    prices_ = prices;
}

StoreEngine& Game::store() {
    if (!store_) store_ = std::make_unique<StoreEngine>(storeService_, settings_);
    return *store_;
}

GameManager::Entities& Game::upgrades() {
    if (!upgrades_) upgrades_ = std::make_unique<GameManager::Entities>(settings_);
    return *upgrades_;
}

LevelManager& Game::levels() {
    if (!levels_) levels_ = std::make_unique<LevelManager>(levelService_, save_);
    return *levels_;
}

Ledger& Game::ledger() {
    if (!ledger_)
        ledger_ = std::make_unique<Ledger>(
            Ledger::Books{save_, settings_, store(), upgrades(), levels(), ladder(), achievements_, config_});
    return *ledger_;
}

UserProfile& Game::profile() {
    if (!profile_) profile_ = std::make_unique<UserProfile>(settings_);
    return *profile_;
}

DrelkoProfileManager& Game::profileManager() {
    if (!profileManager_) {
        engine::log("creating drelko profile manager instance");
        DrelkoProfileManager::Setup setup;
        setup.userProfile = &profile();
        setup.settings = &settings_;
        setup.http = engine::HttpClient::getInstance();
        setup.baseUrl = config_.profileServerBaseUrl();
        setup.gameId = config_.profileServerGameId();
        profileManager_ = std::make_unique<DrelkoProfileManager>(std::move(setup));
        // The pointer is set before init() runs, so a call back into this accessor from there gets
        // this same object instead of building a second.
        profileManager_->init();
    }
    return *profileManager_;
}

FBManager& Game::facebook() {
    if (!facebook_) facebook_ = std::make_unique<FBManager>(&profileManager());
    return *facebook_;
}
