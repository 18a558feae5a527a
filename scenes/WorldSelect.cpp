#include "scenes/WorldSelect.h"

#include "economy/StoreEngine.h"
#include "engine/action/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "engine/ui/Button.h"
#include "progression/LevelManager.h"
#include "scenes/IntroPopup.h"
#include "scenes/LevelInfo.h"

using namespace engine;
using engine::ui::Button;

Scene* WorldSelect::createScene() {
    return sceneWith(WorldSelect::create());
}

Node* WorldSelect::createNode() {
    return loadLayout("levelselect.csb");
}

bool WorldSelect::init() {
    if (!DrelkoScene::init()) return false;
    Node* root = createNode();
    if (!root) return false;
    addChild(root, 0);

    LevelManager::getInstance()->getPresentLevel();
    const int world = LevelManager::getInstance()->getPresentWorldID();
    installTouchBlocker();

    auto onWorld = [this](Ref* sender, TouchEventType type) { worldCallback(sender, type); };
    for (int k = 1; k <= 4; ++k) {
        Button* button = wireButton(root, kWorldButtons[k - 1], onWorld);
        if (!button) continue;
        const bool present = k == world;
        button->setEnabled(present);
        if (!present) button->setColor(Color3B(128, 128, 128));
    }
    wireButton(root, "backbtn", [this](Ref* sender, TouchEventType type) { backButtonCall(sender, type); });
    if (Button* play = wireButton(root, "playbtn", onWorld)) play->setEnabled(true);
    return true;
}

void WorldSelect::worldCallback(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    if (Scene* story = LevelInfo::createScene())
        Director::getInstance()->pushScene(TransitionPageTurn::create(kTransitionSeconds, story, false));
}

void WorldSelect::backButtonCall(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    Director::getInstance()->popScene();
}

void WorldSelect::loadIntroPopup() {
    if (Scene* intro = IntroPopup::createScene()) Director::getInstance()->pushScene(intro);
}

void WorldSelect::onEnterTransitionDidFinish() {
    DrelkoScene::onEnterTransitionDidFinish();
    if (StoreEngine::getInstance()->getDecision(StoreEngine::kNotNewUser)) return;
    auto* later =
        Sequence::create({DelayTime::create(kIntroDelay), CallFunc::create([this] { loadIntroPopup(); })});
    later->setTag(kIntroActionTag);
    runAction(later);
}

void WorldSelect::autoplay() {
    if (StoreEngine::getInstance()->getDecision(StoreEngine::kNotNewUser))
        worldCallback(this, TouchEventType::ENDED);
}

// A second that had not run out when the player left starts again at the next arrival: kept, it
// would push a second intro on top of the first, or push one over the scene just opened.
void WorldSelect::onExitTransitionDidStart() {
    stopActionByTag(kIntroActionTag);
    DrelkoScene::onExitTransitionDidStart();
}

void WorldSelect::onExit() {
    stopActionByTag(kIntroActionTag);
    DrelkoScene::onExit();
}
