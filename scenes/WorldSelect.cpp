#include "scenes/WorldSelect.h"

#include <algorithm>

#include "common/SceneFactory.h"
#include "core/Game.h"
#include "economy/StoreEngine.h"
#include "engine/action/Actions.h"
#include "engine/node/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "engine/text/StringFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "progression/LevelManager.h"
#include "progression/LevelStars.h"
#include "scenes/IntroPopup.h"
#include "scenes/LandingPage.h"
#include "scenes/LevelInfo.h"

using namespace engine;
using engine::ui::Button;

Scene* WorldSelect::createScene(Game& game) {
    Scene* scene = sceneWith(WorldSelect::create(game));
    // By its name the battle finds the map it was reached from, to go back to it.
    if (scene) scene->setName(scene_names::kWorldSelect);
    return scene;
}

Node* WorldSelect::createNode() {
    return loadLayout("levelselect.csb");
}

bool WorldSelect::init() {
    if (!DrelkoScene::init()) return false;
    Node* root = createNode();
    if (!root) return false;
    addChild(root, 0);

    installTouchBlocker();

    auto onWorld = [this](Ref* sender, TouchEventType type) { worldCallback(sender, type); };
    for (std::size_t k = 0; k < kingdoms_.size(); ++k)
        kingdoms_[k] = wireButton(root, kWorldButtons[k], onWorld);
    showPresentKingdom();
    wireButton(root, "backbtn", [this](Ref* sender, TouchEventType type) { backButtonCall(sender, type); });
    for (int k = 1; k <= static_cast<int>(kingdoms_.size()); ++k)
        wireButton(root, formatString("kingdom%d_replay", k), [this, k](Ref*, TouchEventType type) {
            if (type == TouchEventType::ENDED) replayKingdom(k);
        });
    if (Button* play = wireButton(root, "playbtn", onWorld)) play->setEnabled(true);
    return true;
}

void WorldSelect::showPresentKingdom() {
    game().levels().getPresentLevel();
    const int world = game().levels().getPresentWorldID();
    showProgress(world);
    for (std::size_t k = 0; k < kingdoms_.size(); ++k) {
        Button* button = kingdoms_[k];
        if (!button) continue;
        const bool present = static_cast<int>(k) + 1 == world;
        button->setEnabled(present);
        button->setColor(present ? Color3B(255, 255, 255) : Color3B(128, 128, 128));
        // A kingdom not reached yet says so plainly; beaten ones are only greyed.
        showLock(button, static_cast<int>(k) + 1 > world);
    }
}

// A return from the scenes above may find another present kingdom: a won battle, or the campaign
// started over on the landing page.
void WorldSelect::onEnter() {
    DrelkoScene::onEnter();
    if (leftBefore_) showPresentKingdom();
}

void WorldSelect::showLock(Button* kingdom, bool locked) {
    if (Node* lock = kingdom->getChildByName("lock")) {
        lock->setVisible(locked);
        return;
    }
    if (!locked) return;
    Sprite* lock = Sprite::create(kLockPicture);
    if (!lock) return;
    const Size shield = kingdom->getContentSize();
    lock->setName("lock");
    lock->setPosition(shield.width * 0.5f, shield.height * 0.42f);
    lock->setScale(kLockScale);
    kingdom->addChild(lock, 1);
}

void WorldSelect::showProgress(int presentWorld) {
    const LevelStars stars(game().settings());
    for (int k = 1; k <= static_cast<int>(kingdoms_.size()); ++k) {
        const int won = game().levels().levelsWon(k);
        int earned = 0;
        for (int level = 1; level <= kLevelsPerKingdom; ++level)
            if (game().levels().isCompleted(k, level)) earned += std::max(1, stars.best(k, level));
        if (auto* t = ui::Helper::seekByName<ui::Text>(this, formatString("kingdom%d_won", k)))
            t->setString(formatString("%d/%d", won, kLevelsPerKingdom));
        if (auto* t = ui::Helper::seekByName<ui::Text>(this, formatString("kingdom%d_stars", k)))
            t->setString(formatString("%d", earned));
        // A kingdom beaten has its levels to play again: its page opens from here.
        if (auto* replay = ui::Helper::seekByName<Button>(this, formatString("kingdom%d_replay", k)))
            replay->setVisible(k < presentWorld && won > 0);
    }
}

void WorldSelect::replayKingdom(int kingdom) {
    if (Scene* page = LandingPage::createScene(game(), kingdom))
        Director::getInstance()->pushScene(TransitionPageTurn::create(kTransitionSeconds, page, false));
}

void WorldSelect::worldCallback(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    if (Scene* story = LevelInfo::createScene(game()))
        Director::getInstance()->pushScene(TransitionPageTurn::create(kTransitionSeconds, story, false));
}

void WorldSelect::backButtonCall(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    Director::getInstance()->popScene();
}

void WorldSelect::loadIntroPopup() {
    if (Scene* intro = IntroPopup::createScene(game())) Director::getInstance()->pushScene(intro);
}

void WorldSelect::onEnterTransitionDidFinish() {
    DrelkoScene::onEnterTransitionDidFinish();
    if (game().store().getDecision(StoreEngine::kNotNewUser)) return;
    auto* later =
        Sequence::create({DelayTime::create(kIntroDelay), CallFunc::create([this] { loadIntroPopup(); })});
    later->setTag(kIntroActionTag);
    runAction(later);
}

// A second that had not run out when the player left starts again at the next arrival: kept, it
// would push a second intro on top of the first, or push one over the scene just opened.
void WorldSelect::onExitTransitionDidStart() {
    stopActionByTag(kIntroActionTag);
    DrelkoScene::onExitTransitionDidStart();
}

void WorldSelect::onExit() {
    leftBefore_ = true;
    stopActionByTag(kIntroActionTag);
    DrelkoScene::onExit();
}
