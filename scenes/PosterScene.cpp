/*
 * Puts up the title picture and, through a one-shot timer set in init, replaces itself with the
 * menu behind a fade.
 */
#include "scenes/PosterScene.h"

#include "core/Game.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "scenes/MenuScene.h"

using namespace engine;

Scene* PosterScene::createScene(Game& game) {
    return sceneWith(PosterScene::create(game));
}

bool PosterScene::init() {
    if (!DrelkoScene::init()) return false;
    removeHomeButton();
    auto* poster = Sprite::create("poster.jpg");
    if (!poster) {
        log("Failed to load....(PosterScene::init)");
        return false;
    }
    poster->setName("poster");
    // An anchor of (0, 0) puts the picture's corner, not its middle, at the scene's origin.
    poster->setAnchorPoint({0, 0});
    poster->setPosition(0, 0);
    addChild(poster);
    log("should render csb");
    scheduleOnce([this](float dt) { goToMenu(dt); }, kShowSeconds, "goToMenu");
    return true;
}

void PosterScene::goToMenu(float) {
    Scene* menu = MenuScene::createScene(game());
    // The timer runs once, so without a menu the poster stays up and nothing tries again.
    if (!menu) {
        log("Could not create MainScene....");
        return;
    }
    Director::getInstance()->replaceScene(TransitionFade::create(kFadeSeconds, menu));
}
