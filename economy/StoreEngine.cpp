#include "economy/StoreEngine.h"

#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"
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

StoreEngine::StoreEngine(store::StoreService& service, engine::SettingsStore& settings)
    : service_(service), settings_(settings) {
    engine::log("creating a StoreEngine singleton class");
}

StoreEngine::~StoreEngine() = default;

int StoreEngine::getItem(const std::string& itemId) {
    store::StoreError ignored;
    return service_.getItemBalance(itemId, &ignored);
}

bool StoreEngine::buyItem(const std::string& itemId) {
    store::StoreError error;
    service_.buyItem(itemId, &error);
    return succeeded(error);
}

bool StoreEngine::giveItem(const std::string& itemId, int amount) {
    store::StoreError error;
    service_.giveItem(itemId, amount, &error);
    return succeeded(error);
}

bool StoreEngine::takeItem(const std::string& itemId, int amount) {
    store::StoreError error;
    service_.takeItem(itemId, amount, &error);
    return succeeded(error);
}

void StoreEngine::setDecision(const std::string& key, bool value) {
    settings_.setBoolForKey(key, value);
}

bool StoreEngine::getDecision(const std::string& key) {
    return settings_.getBoolForKey(key, false);
}

void StoreEngine::addCount(const std::string& key, int amount) {
    // Added in the save, not read, added and written back: a count can never go back. It stops at
    // the ends of the int range rather than wrap.
    settings_.addToInteger(key, amount);
}

int StoreEngine::getCount(const std::string& key) {
    return settings_.getIntegerForKey(key, 0);
}

void StoreEngine::setCount(const std::string& key, int value) {
    settings_.setIntegerForKey(key, value);
}
