#include "app/AppDelegate.h"

#include "app/GameScenes.h"
#include "app/StorePlugin.h"
#include "common/GameConfig.h"
#include "common/PlayerOptions.h"
#include "common/SaveNotice.h"
#include "common/SceneFactory.h"
#include "common/Sound.h"
#include "common/Util.h"
#include "core/Game.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "economy/UpgradeLadder.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/AdsPlugin.h"
#include "engine/scene/Director.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/Transaction.h"
#include "engine/text/Label.h"
#include "engine/ui/Text.h"
#include "hud/GameHUD.h"
#include "online/DrelkoProfileManager.h"
#include "progression/LevelManager.h"

using namespace engine;

namespace {

// https on the phone trusts the CA bundle shipped among the assets (curl there has no store it can
// read); a desktop without one among its resources keeps the system's store.
void trustShippedCaBundle() {
    if (FileUtils::getInstance().isFileExist(AppDelegate::kCaBundle)) {
        HttpClient::getInstance()->loadCaBundle(AppDelegate::kCaBundle);
        return;
    }
#ifdef __ANDROID__
    log("no CA bundle among the assets (%s): https requests will be refused", AppDelegate::kCaBundle);
#endif
}

}  // namespace

bool AppDelegate::applicationDidFinishLaunching(const std::string& startScene) {
    auto* director = Director::getInstance();
    // The window (the view "Kobar") is made by the platform layer before we get here.
    director->setDesignResolutionSize(1920, 1080);
    if (!configLoaded_) loadConfig();
    // Told about the save from the first menu scene on: a notice from opening it waits till then.
    SaveNotice::install(game_.save());
    initializeStorePlugin(game_);
    if (startWorld_ > 0 && game_.levels().makePresent(startWorld_, startLevel_) &&
        (startWorld_ > 1 || startLevel_ > 1))
        game_.store().setDecision(StoreEngine::kNotNewUser, true);
    if (!startUpgrades_.empty()) giveStartUpgrades();
    // Every text widget and button title of the game is in the one bitmap font.
    ui::Text::setDefaultFontName("defenderfont.fnt");
    registerGameScenes(game_);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);

    Scene* first = game_.scenes().create(startScene);
    if (!first) {
        log("No scene named \"%s\"", startScene.c_str());
        return false;
    }
    director->runWithScene(first);
    trustShippedCaBundle();
    // Logs in, or creates an anonymous user, at once: every launch has its exchange.
    game_.profileManager();

    applySoundSetting(game_.settings(), *AudioEngine::getInstance());
    // Larger text, for a player who asked for it in the settings, on every screen from the first.
    Label::setTextScale(PlayerOptions::read(game_.settings()).textScale());
    AdsPlugin::getInstance()->init();
    return true;
}

void AppDelegate::giveStartUpgrades() {
    // A returning player's upgrades, in one unit of the save as a purchase is, but paid for before.
    Transaction unit(game_.save());
    for (const auto& [name, index] : startUpgrades_)
        for (const UpgradeLadder::Thing& thing : UpgradeLadder::kThings)
            if (name == thing.name)
                while (game_.upgrades().getUpgradeIndex(thing.key) < index)
                    game_.upgrades().upgrade(thing.key);
    if (!unit.commit()) log("AppDelegate: the upgrades to begin with could not be kept");
    game_.store().setDecision(StoreEngine::kNotNewUser, true);
}

bool AppDelegate::loadConfig(std::string* error) {
    configLoaded_ = true;
    return game_.loadConfig(configFile_.empty() ? GameConfig::kDefaultPath : configFile_, error);
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->pause();
    // Every event is already committed; make it last before the OS may kill us.
    saveCheckpoint();
}

void AppDelegate::saveCheckpoint() {
    game_.save().checkpoint();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->resume();
    // Before the next frame: the battle must not run a step the player did not see coming.
    holdRunningBattle();
}

void AppDelegate::applicationDidLoseFocus() {
    holdRunningBattle();
}

void AppDelegate::holdRunningBattle() {
    if (auto* hud = dynamic_cast<GameHUD*>(Util::hudLayer())) hud->holdBattle();
}
