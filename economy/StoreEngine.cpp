#include "economy/StoreEngine.h"

#include "common/GameConfig.h"
#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"
#include "online/GPGSManager.h"
#include "services/store/StoreService.h"

namespace {
// Turns the service's error out-parameter into the facade's answer.
bool succeeded(const store::StoreError& error) {
    if (!error) return true;
    store::StoreService::logException(StoreEngine::kErrorTag, error);
    engine::log("Bad Error");
    return false;
}
}  // namespace

StoreEngine* StoreEngine::getInstance() {
    static StoreEngine* instance = [] {
        engine::log("creating a StoreEngine singleton class");
        return new StoreEngine();
    }();
    return instance;
}

StoreEngine::~StoreEngine() = default;

int StoreEngine::getItem(const std::string& itemId) {
    store::StoreError ignored;
    return store::StoreService::getInstance().getItemBalance(itemId, &ignored);
}

bool StoreEngine::buyItem(const std::string& itemId) {
    store::StoreError error;
    store::StoreService::getInstance().buyItem(itemId, &error);
    return succeeded(error);
}

bool StoreEngine::giveItem(const std::string& itemId, int amount) {
    store::StoreError error;
    store::StoreService::getInstance().giveItem(itemId, amount, &error);
    return succeeded(error);
}

bool StoreEngine::takeItem(const std::string& itemId, int amount) {
    store::StoreError error;
    store::StoreService::getInstance().takeItem(itemId, amount, &error);
    return succeeded(error);
}

void StoreEngine::setDecision(const std::string& key, bool value) {
    engine::SettingsStore::getInstance().setBoolForKey(key, value);
}

bool StoreEngine::getDecision(const std::string& key) {
    return engine::SettingsStore::getInstance().getBoolForKey(key, false);
}

void StoreEngine::addCount(const std::string& key, int amount) {
    // Added in the save, not read, added and written back: a count can never go back. It stops at
    // the ends of the int range rather than wrap.
    engine::SettingsStore::getInstance().addToInteger(key, amount);
}

int StoreEngine::getCount(const std::string& key) {
    return engine::SettingsStore::getInstance().getIntegerForKey(key, 0);
}

void StoreEngine::setCount(const std::string& key, int value) {
    engine::SettingsStore::getInstance().setIntegerForKey(key, value);
}

void StoreEngine::unlockAchievement(const std::string& achievementId) {
    GPGSManager::UnlockAchievement(achievementId.c_str());
}

void StoreEngine::incrementAchievement(const std::string& achievementId, int steps) {
    if (steps < 0) {
        engine::log("StoreEngine: refusing %d steps for achievement %s", steps, achievementId.c_str());
        return;
    }
    GPGSManager::IncrementAchievement(achievementId.c_str(), static_cast<unsigned>(steps));
}

void StoreEngine::showAchievements() {
    GPGSManager::ShowAchievements();
}

void StoreEngine::showLeaderBoard(const std::string& /*leaderboardId*/) {
    GPGSManager::ShowLeaderboard();
}

void StoreEngine::incrementEnemyKill() {
    const GameConfig& config = GameConfig::getInstance();
    incrementAchievement(config.killAchievementId1(), 1);
    incrementAchievement(config.killAchievementId2(), 1);
    incrementAchievement(config.killAchievementId3(), 1);
    incrementAchievement(config.killAchievementId4(), 1);
}
