#include "economy/StoreEngine.h"

#include <climits>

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
    long long sum = static_cast<long long>(settings_.getIntegerForKey(key, 0)) + amount;
    // A counter that overflowed would turn negative; it stops at the ends instead.
    if (sum > INT_MAX) sum = INT_MAX;
    if (sum < INT_MIN) sum = INT_MIN;
    settings_.setIntegerForKey(key, static_cast<int>(sum));
}

int StoreEngine::getCount(const std::string& key) {
    return settings_.getIntegerForKey(key, 0);
}

void StoreEngine::setCount(const std::string& key, int value) {
    settings_.setIntegerForKey(key, value);
}
