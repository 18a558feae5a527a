#pragma once

#include <map>
#include <string>

#include "engine/action/Actions.h"
#include "engine/base/Geometry.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"
#include "engine/platform/AdsPlugin.h"

// Shared screen helpers: the battle's two layers from anywhere, the visible size, and a few
// scaling, animation and ads calls. Only statics; everything runs on the main thread.
class Util {
public:
    // Tags of the battle scene and its two layers.
    static constexpr int kBattleSceneTag = 5;
    static constexpr int kGameLayerTag = 1;
    static constexpr int kHudLayerTag = 2;

    Util() = delete;

    // The running scene's child with this tag, only when the running scene is the battle scene.
    static engine::Node* layerWithTag(int tag);
    static engine::Node* gameLayer() { return layerWithTag(kGameLayerTag); }
    static engine::Node* hudLayer() { return layerWithTag(kHudLayerTag); }
    static engine::Size screenSize();

    // Stretches the sprite to cover the visible screen exactly.
    static void scaleSprite(engine::Sprite* sprite);
    static float getScale() { return scale_; }
    static void setScale(float s) { scale_ = s; }
    static float getArtScaleFactor() { return static_cast<float>(artScaleFactor_); }
    static void setArtScaleFactor(int f) { artScaleFactor_ = f; }

    // Plays the cached frames "bh/%04d" first..last, 0.1 s each, once.
    static engine::Animate* getAnimationWithFrames(int first, int last);

    static engine::AnalyticsPlugin* getAnalyticsPlugin() { return analytics_; }
    static void setAnalyticsPlugin(engine::AnalyticsPlugin* p) { analytics_ = p; }
    static engine::AdsPlugin* getAdsPlugin() { return ads_; }
    static void setAdsPlugin(engine::AdsPlugin* p);
    static void showAds();
    static void hideAds();
    static const engine::AdsInfo& adsInfo() { return adsInfo_; }

private:
    static inline float scale_ = 1.0f;
    static inline int artScaleFactor_ = 1;
    static inline engine::AnalyticsPlugin* analytics_ = nullptr;
    static inline engine::AdsPlugin* ads_ = nullptr;
    static inline engine::AdsInfo adsInfo_;
};
