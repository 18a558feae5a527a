/*
 * Helpers over the running scene, the visible size, cached frames and the ads plugin. The ads
 * calls do nothing until a plugin is set.
 */
#include "common/Util.h"

#include <cstdio>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

Node* Util::layerWithTag(int tag) {
    Scene* running = Director::getInstance()->getRunningScene();
    // Other scenes may use the same child tags, so the scene's own tag is checked first.
    if (!running || running->getTag() != kBattleSceneTag) return nullptr;
    return running->getChildByTag(tag);
}

Size Util::screenSize() {
    return Director::getInstance()->getVisibleSize();
}

void Util::scaleSprite(Sprite* sprite) {
    if (!sprite) return;
    Size visible = screenSize();
    Size content = sprite->getContentSize();
    if (content.width <= 0 || content.height <= 0) return;  // nothing to stretch
    // Each axis gets its own factor, so the picture's proportions may change: 480 by 400 on a 960
    // by 600 screen scales by 2 and 1.5.
    sprite->setScaleX(visible.width / content.width);
    sprite->setScaleY(visible.height / content.height);
}

Animate* Util::getAnimationWithFrames(int first, int last) {
    std::vector<SpriteFrame*> frames;
    char name[32];
    for (int i = first; i <= last; ++i) {
        std::snprintf(name, sizeof name, "bh/%04d", i);
        // A frame missing from the cache is skipped, which shortens the animation: 3 to 5 without
        // "bh/0004" plays two frames in 0.2 s.
        if (SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(name)) frames.push_back(f);
    }
    return Animate::create(Animation::create(frames, 0.1f));
}

void Util::setAdsPlugin(AdsPlugin* p) {
    adsInfo_["AdmobType"] = "1";
    adsInfo_["AdmobSizeEnum"] = "1";
    ads_ = p;
}

void Util::showAds() {
    if (!ads_) return;
    log("Trying to show ads... Google Admob");
    ads_->showAds(AdsInfo(adsInfo_), 5);
}

void Util::hideAds() {
    if (!ads_) return;
    ads_->hideAds(AdsInfo(adsInfo_));
}
