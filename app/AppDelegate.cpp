#include "app/AppDelegate.h"

#include "app/GameScenes.h"
#include "app/StorePlugin.h"
#include "common/GameConfig.h"
#include "common/SceneFactory.h"
#include "common/Sound.h"
#include "economy/StoreEngine.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/AdsPlugin.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Text.h"
#include "online/DrelkoProfileManager.h"

using namespace engine;

AppDelegate& AppDelegate::getInstance() {
    static AppDelegate app;
    return app;
}

bool AppDelegate::applicationDidFinishLaunching(const std::string& startScene) {
    auto* director = Director::getInstance();
    // The window (the view "Kobar") is made by the platform layer before we get here.
    director->setDesignResolutionSize(1920, 1080);
    if (!configLoaded_) loadConfig();
    initializeStorePlugin();
    // Every text widget and button title of the game is in the one bitmap font.
    ui::Text::setDefaultFontName("defenderfont.fnt");
    registerGameScenes();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);

    Scene* first = SceneFactory::create(startScene);
    if (!first) {
        log("No scene named \"%s\"", startScene.c_str());
        return false;
    }
    director->runWithScene(first);
    // Logs in, or creates an anonymous user, at once: every launch has its exchange.
    DrelkoProfileManager::getInstance();

    bool notNewUser = StoreEngine::getInstance()->getDecision(StoreEngine::kNotNewUser);
    applySoundSetting(SettingsStore::getInstance(), *AudioEngine::getInstance(), notNewUser);
    AdsPlugin::getInstance()->init();
    return true;
}

bool AppDelegate::loadConfig(std::string* error) {
    configLoaded_ = true;
    if (configFile_.empty()) return GameConfig::getInstance().load(GameConfig::kDefaultPath, error);
    return GameConfig::getInstance().load(configFile_, error);
}

void AppDelegate::applicationDidEnterBackground() {
    Director::getInstance()->pause();
    // Every setting is already committed; fold the journal in before the OS may kill us.
    SettingsStore::getInstance().flush();
}

void AppDelegate::applicationWillEnterForeground() {
    Director::getInstance()->resume();
}
