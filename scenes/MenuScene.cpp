/*
 * Runs the main menu: it starts the menu music, loads the layout and ties each button to a
 * handler. World selection and the armoury are pushed over the menu, so that it is still there
 * when they pop, while settings open as a panel on it. The sound switch lives in the stored
 * settings, and the two sound buttons only mirror it: soundCallback() flips the stored value, then
 * applySound() brings volumes and buttons into line. The handlers act on ENDED alone and ignore
 * the other touch phases.
 */
#include "scenes/MenuScene.h"

#include "common/GameConfig.h"
#include "common/Sound.h"
#include "core/Game.h"
#include "economy/StoreEngine.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLoader.h"
#include "online/FBManager.h"
#include "scenes/Market.h"
#include "scenes/SettingsPanel.h"
#include "scenes/WorldSelect.h"

using namespace engine;
using engine::ui::Button;

Scene* MenuScene::createScene(Game& game) {
    return sceneWith(MenuScene::create(game));
}

Node* MenuScene::createGameScene() {
    return loadLayout("MenuScene.csb");
}

bool MenuScene::init() {
    auto* audio = AudioEngine::getInstance();
    // Done before anything can fail, so the music changes to the menu's even if the layout does
    // not load.
    audio->stopBackgroundMusic(false);
    audio->playBackgroundMusic(kMusic, true);

    if (!DrelkoScene::init()) return false;
    removeHomeButton();

    Node* root = createGameScene();
    if (!root) return false;
    addChild(root, 0);
    installTouchBlocker();

    // Turns a member function into the callback wireButton() takes, bound to this scene.
    auto on = [this](void (MenuScene::*handler)(Ref*, TouchEventType)) {
        return [this, handler](Ref* sender, TouchEventType type) { (this->*handler)(sender, type); };
    };
    wireButton(root, "StartBtn", on(&MenuScene::StartCallback));
    wireButton(root, "LeaderBoardBtn", on(&MenuScene::LeaderCallback));
    wireButton(root, "StoreBtn", on(&MenuScene::StoreCallback));
    wireButton(root, "SettingsBtn", on(&MenuScene::SettingsCallback));
    wireButton(root, "MoreBtn", on(&MenuScene::MoreCallback));
    soundBtn = wireButton(root, "SoundBtn", on(&MenuScene::soundCallback));
    wireButton(root, "InfoBtn", on(&MenuScene::showCredits));
    soundBtn_Off = wireButton(root, "SoundBtn_Off", on(&MenuScene::soundCallback));

    // Only after both sound buttons are wired, as it shows one and hides the other. With nothing
    // stored yet, sound counts as on.
    applySound(game().settings().getBoolForKey(kSoundSetting, true));

    wireButton(root, "FB_btn", on(&MenuScene::fbLike));
    wireButton(root, "TW_btn", on(&MenuScene::twLike));

    log("cache interstitial");
    JavaBridge::getInstance()->sendMessage("cacheInterstitial", {});
    return true;
}

// The argument decides only which button shows; the volumes come from the settings. A caller must
// therefore store the new value first, as soundCallback() does, or the buttons and the volumes
// would disagree.
void MenuScene::applySound(bool on) {
    // From the stored switches: music and effects have their own under this one (the settings).
    applyVolumes(game().settings(), *AudioEngine::getInstance());
    if (soundBtn) soundBtn->setVisible(on);
    if (soundBtn_Off) soundBtn_Off->setVisible(!on);
}

void MenuScene::StartCallback(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    if (Scene* worlds = WorldSelect::createScene(game()))
        Director::getInstance()->pushScene(TransitionShrinkGrow::create(kTransitionSeconds, worlds));
}

void MenuScene::LeaderCallback(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    game().achievements().showAchievements();
}

void MenuScene::StoreCallback(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // MENU_SCENE tells the armoury's back button to pop, which matches the push here.
    if (Scene* market = Market::createScene(game(), MENU_SCENE))
        Director::getInstance()->pushScene(TransitionMoveInT::create(kTransitionSeconds, market));
}

void MenuScene::SettingsCallback(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    auto* panel =
        SettingsPanel::create(game().settings(), [this] { soundCallback(this, TouchEventType::ENDED); });
    if (panel) panel->openOver(this);
}

void MenuScene::MoreCallback(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    UrlOpener::getInstance()->open(game().config().moreGamesUrl());
}

void MenuScene::soundCallback(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    log("TAP SOUND");
    auto& settings = game().settings();
    // The stored value decides, not the button pressed: both buttons and the settings panel share
    // this one toggle. The default must be the same as in init(), or the first tap on a new
    // install would change nothing.
    if (settings.getBoolForKey(kSoundSetting, true)) {
        settings.setBoolForKey(kSoundSetting, false);
        log("DISABLE SOUND");
        applySound(false);
    } else {
        settings.setBoolForKey(kSoundSetting, true);
        log("ENABLE SOUND");
        applySound(true);
    }
}

void MenuScene::showCredits(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // Qualified because this class's own showCredits() hides the base one.
    DrelkoScene::showCredits();
}

void MenuScene::fbLike(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    game().facebook().like();
}

void MenuScene::twLike(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    JavaBridge::getInstance()->sendMessage("openTwitterFanPage", {});
}
