/*
 * Puts the story page over the base scene's furniture and swallows touches meant for whatever lies
 * behind; Play pushes the level information scene with a page turn, Back pops this one.
 */
#include "scenes/IntroPopup.h"

#include "core/Game.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "scenes/LevelInfo.h"

using namespace engine;

Scene* IntroPopup::createScene(Game& game) {
    return sceneWith(IntroPopup::create(game));
}

Node* IntroPopup::createNode() {
    return loadLayout("LevelInfo.csb");
}

bool IntroPopup::init() {
    if (!DrelkoScene::init()) return false;
    Node* root = createNode();
    if (!root) return false;
    addChild(root, 0);
    // The base class leaves the blocker to each scene, so without this call touches would go on to
    // what lies behind the page.
    installTouchBlocker();
    wireButton(root, "Playbtn", [this](Ref* sender, TouchEventType type) { playButtonCall(sender, type); });
    wireButton(root, "BackBtn", [this](Ref* sender, TouchEventType type) { backButtonCall(sender, type); });
    // The story text comes last and its result is init's own, so a page whose story cannot be
    // filled in counts as failed.
    return LevelInfo::fillStory(root, "Intro", kIntroStory, false);
}

void IntroPopup::playButtonCall(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    if (Scene* story = LevelInfo::createScene(game()))
        Director::getInstance()->pushScene(
            TransitionPageTurn::create(LevelInfo::kTransitionSeconds, story, false));
}

void IntroPopup::backButtonCall(Ref*, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    Director::getInstance()->popScene();
}
