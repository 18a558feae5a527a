#include "scenes/LandingPage.h"

#include "common/SceneFactory.h"
#include "core/Game.h"
#include "economy/GameManager.h"
#include "economy/Ledger.h"
#include "economy/StoreEngine.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/StringFormat.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "progression/LevelManager.h"
#include "scenes/Market.h"

using namespace engine;

Scene* LandingPage::createScene(Game& game) {
    return sceneWith(LandingPage::create(game));
}

Node* LandingPage::createNode() {
    return loadLayout("LandingPage2.csb");
}

bool LandingPage::init() {
    if (!DrelkoScene::init()) return false;
    removeHomeButton();
    Node* root = createNode();
    if (!root) return false;
    addChild(root, 0);

    auto* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic(false);
    audio->playBackgroundMusic(kMusic, true);

    auto* levels = &game().levels();
    levels->getPresentLevel();
    const int level = levels->getPresentLevelID();
    const int world = levels->getPresentWorldID();

    for (int n = 1; n <= kLevels; ++n) {
        Node* node = ui::Helper::seekNodeByName(root, formatString("battle%d", n));
        if (!node) continue;
        if (n < level) {
            if (Node* good = ui::Helper::seekNodeByName(node, "good")) good->setOpacity(255);
        } else if (n > level) {
            node->setColor(Color3B(50, 50, 50));
        }
    }

    if (world == LevelManager::kAllCompletedWorld) {
        // The campaign starts over every time it is finished: a player who stayed in world 5
        // would have no kingdom left to fight for.
        showCongratulations(world);
    } else if (world > 1 && level == 1 &&
               !game().store().getDecision(StoreEngine::worldCompletedShown(world))) {
        showCongratulations(world);
        game().ledger().celebrateConquest(world);
    }

    installTouchBlocker();
    wireButton(root, "play_button", [this](Ref* sender, TouchEventType type) { playCallBack(sender, type); });
    wireButton(root, "upgrade_button",
               [this](Ref* sender, TouchEventType type) { upgradeCallback(sender, type); });

    showUpgradeLevels();
    return true;
}

void LandingPage::onEnter() {
    DrelkoScene::onEnter();
    showUpgradeLevels();
}

void LandingPage::showUpgradeLevels() {
    auto* entities = &game().upgrades();
    if (auto* arrow = ui::Helper::seekByName<ui::Text>(this, "arrow_upgrade_label"))
        arrow->setString(formatString("+%d", entities->getUpgradeIndex("arrow")));
    if (auto* wall = ui::Helper::seekByName<ui::Text>(this, "wall_upgrade_label"))
        wall->setString(formatString("+%d", entities->getUpgradeIndex("wall")));
}

std::string LandingPage::getWorldAchievementId(int world) const {
    return game().ledger().conquestAchievementId(world);
}

void LandingPage::showCongratulations(int world) {
    const bool conquest = world >= 2 && world <= 4;
    if (!conquest) {
        // The campaign starts over whatever becomes of the layer below, and every scene that reads
        // the present level from now on (the map and the story under this page) finds 1-1.
        game().ledger().restartCampaign();
        game().levels().getPresentLevel();
    }
    ui::LoadedLayout layer = ui::LayoutLoader::load("WorldCompletedLayer.csb");
    if (!layer) {
        log("%s", "couldnt load csb");
        return;
    }
    congratulations_ = layer.root;
    addChild(congratulations_, kCongratulationsZ);

    Node* bg = ui::Helper::seekNodeByName(congratulations_, "world_completed_bg");
    if (!bg) bg = congratulations_;
    auto* defeated = ui::Helper::seekByName<ui::Text>(bg, "defeated_label");
    auto* description = ui::Helper::seekByName<ui::Text>(bg, "powerup_description_label");
    Node* unlocked = ui::Helper::seekNodeByName(bg, "unlocked_label");
    auto* icon = ui::Helper::seekByName<Sprite>(bg, "powerup_sprite");
    auto* completed = ui::Helper::seekByName<ui::Text>(bg, "game_completed_label");
    Node* shown[] = {defeated, description, icon, unlocked};
    for (Node* n : shown)
        if (n) n->setVisible(true);
    if (completed) completed->setVisible(false);

    if (conquest) {
        const Conquest& c = kConquests[world - 2];
        if (defeated) defeated->setString(c.defeated);
        if (description) description->setString(c.powerUp);
        if (icon) icon->setTexture(c.icon);
    } else {
        for (Node* n : shown)
            if (n) n->setVisible(false);
        if (completed) {
            completed->setVisible(true);
            completed->setString(kCampaignCompleted);
        }
    }

    layer.timeline->gotoFrameAndPlay(0, layer.timeline->getDuration(), false);
    layer.timeline->setTimeSpeed(kCongratulationsSpeed);
    congratulations_->runAction(layer.timeline);
}

bool LandingPage::closeTopmost() {
    if (!congratulations_ || !congratulations_->isVisible()) return false;
    congratulations_->setVisible(false);
    return true;
}

void LandingPage::playCallBack(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // The battle sits a storey below, with the HUD beside this page: it is reached by name.
    Scene* battle = game().scenes().create(scene_names::kBattle);
    if (!battle) {
        log("No battle scene to start");
        return;
    }
    Director::getInstance()->replaceScene(battle);
}

void LandingPage::upgradeCallback(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    if (Scene* market = Market::createScene(game(), LANDING_SCENE))
        Director::getInstance()->pushScene(market);
}
