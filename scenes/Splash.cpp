/*
 * Plays the logo animation and its sound over a plain backdrop, while a one-shot timer set in init
 * waits to fade over to the poster scene. The timer alone decides when the splash ends, not the
 * animation or the sound.
 */
#include "scenes/Splash.h"

#include <cstdio>
#include <vector>

#include "common/Util.h"
#include "core/Game.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "scenes/PlainPicture.h"
#include "scenes/PosterScene.h"

using namespace engine;

Scene* Splash::createScene(Game& game) {
    auto* scene = Scene::create();
    if (auto* layer = Splash::create(game)) scene->addChild(layer);
    return scene;
}

bool Splash::init() {
    if (!Layer::init()) return false;
    log("Starting splash screen");
    Size s = Util::screenSize();
    // Must come before the frame lookups below, which find the logo's frames by name in this
    // cache.
    SpriteFrameCache::getInstance().addSpriteFramesWithFile("logo.plist");

    auto* logo = Sprite::create();
    logo->setPosition(s.width * 0.5f, s.height * 0.5f);
    logo->setScale(2.0f);
    // Drawn in front of the backdrop, which sits at -2, whatever the order they are added in.
    addChild(logo, -1);

    if (auto* backdrop = plainPicture(kWhiteSheet, Color3B::white())) {
        backdrop->setPosition(s.width * 0.5f, s.height * 0.5f);
        backdrop->setScale(1.0f);
        addChild(backdrop, -2);
    }

    std::vector<SpriteFrame*> frames;
    char name[32];
    for (int i = 0; i < kLogoFrames; ++i) {
        // Padded to four digits, so frame 7 is "logo/0007". A name not found is skipped, which
        // shortens the animation.
        std::snprintf(name, sizeof name, "logo/%04d", i);
        if (SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(name)) frames.push_back(f);
    }
    // All 50 frames at 1/12 second take about 4.2 seconds, so the hand-over at 3 seconds begins
    // around frame 36.
    logo->runAction(Animate::create(Animation::create(frames, kLogoFrameDelay)));

    AudioEngine::getInstance()->playEffect("sound/logosound.aac", false, 1.0f, 0.0f, 1.0f);
    scheduleOnce([this](float dt) { GoToPosterScene(dt); }, kHandOverDelay, "GoToPosterScene");
    return true;
}

void Splash::GoToPosterScene(float) {
    Scene* next = PosterScene::createScene(game_);
    if (!next) next = Scene::create();  // the poster failed to build: hand over to an empty scene
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, next));
}
