#include "hud/LightningStrike.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/Util.h"
#include "engine/audio/AudioEngine.h"
#include "engine/render/SpriteFrameCache.h"

using namespace engine;

namespace {
constexpr float kBoltHeight = 1000;  // of the drawing, from the clouds to the strike point
constexpr float kAboveTheScreen = 30;
constexpr float kFlashGrown = 0.1f;
constexpr float kSkySeconds = 0.25f;
constexpr std::uint8_t kSkyPeak = 70;

// Linear from a to b while t goes from t0 to t1, held outside.
float ramp(float t, float t0, float t1, float a, float b) {
    if (t <= t0) return a;
    if (t >= t1) return b;
    return a + (b - a) * (t - t0) / (t1 - t0);
}
std::uint8_t opacity(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}
// Named once, when the strike is made: a name built at a strike would allocate in the fight.
const std::string& thunderSound() {
    static const std::string s = LightningStrike::kThunderSound;
    return s;
}
Sprite* frameOrEmpty(const char* name) {
    Sprite* s = Sprite::createWithSpriteFrameName(name);
    return s ? s : Sprite::create();
}
}  // namespace

bool LightningStrike::init() {
    if (!Node::init()) return false;
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    cache.addSpriteFramesWithFile(kSheet);
    for (int i = 0; i < kBoltFrames; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "bolt/%04d", i);
        frames_[static_cast<std::size_t>(i)] = cache.getSpriteFrameByName(name);
    }

    // The sky lights up: the whole screen, added on, for an instant.
    const Size screen = Util::screenSize();
    sky_ = Sprite::create("whitebh.jpg");
    if (!sky_) sky_ = Sprite::create();
    sky_->setAnchorPoint({0, 0});
    const Size sky = sky_->getContentSize();
    if (sky.width > 0 && sky.height > 0) sky_->setScale(screen.width / sky.width, screen.height / sky.height);
    sky_->setColor(Color3B{150, 175, 255});
    sky_->setBlendMode(BlendMode::Additive);
    scorch_ = frameOrEmpty("scorch.png");
    bolt_ = frames_[0] ? Sprite::createWithSpriteFrame(frames_[0].get()) : Sprite::create();
    // Drawn over the field as they are, not added on: on a bright field added light only bleaches.
    bolt_->setAnchorPoint({0.5f, 0});  // the drawing ends in the strike point, at its bottom centre
    flash_ = frameOrEmpty("strikeflash.png");
    for (Sprite* s : {sky_.get(), scorch_.get(), bolt_.get(), flash_.get()}) {
        s->setVisible(false);
        addChild(s);
    }
    thunderSound();
    return true;
}

void LightningStrike::strike(Vec2 at) {
    AudioEngine::getInstance()->playEffect(thunderSound(), false, 1.0f, 0.0f, 1.0f);
    const float top = Util::screenSize().height + kAboveTheScreen;
    bolt_->setPosition(at);
    bolt_->setScaleY(std::max(0.1f, (top - at.y) / kBoltHeight));
    flash_->setPosition(at);
    scorch_->setPosition(at);
    elapsed_ = 0;
    show(0);
    scheduleUpdate();
}

void LightningStrike::update(float dt) {
    elapsed_ += dt;
    show(elapsed_);
    if (!isStriking()) unscheduleUpdate();
}

void LightningStrike::show(float t) {
    const bool on = t < kSeconds;
    // The bolt forks anew every few frames, dims once as if it flickered, and dies away.
    const bool boltOn = on && t < kBoltSeconds;
    bolt_->setVisible(boltOn);
    if (boltOn) {
        const int frame = static_cast<int>(t / kFrameSeconds) % kBoltFrames;
        if (SpriteFrame* f = frames_[static_cast<std::size_t>(frame)].get()) bolt_->setSpriteFrame(f);
        const float flicker = t > 0.12f && t < 0.16f ? 80 : 255;
        bolt_->setOpacity(opacity(std::min(flicker, ramp(t, 0.26f, kBoltSeconds, 255, 0))));
    }
    // Without flashes the bolt still strikes and scorches; neither the flash nor the sky lights.
    flash_->setVisible(on && flashes_);
    flash_->setScale(ramp(t, 0, kFlashGrown, 0.3f, 1.0f));
    flash_->setOpacity(opacity(ramp(t, kFlashGrown, kSeconds, 255, 0)));
    sky_->setVisible(on && flashes_ && t < kSkySeconds);
    sky_->setOpacity(opacity(ramp(t, 0, kSkySeconds, kSkyPeak, 0)));
    scorch_->setVisible(on);
    scorch_->setOpacity(opacity(std::min(ramp(t, 0, 0.05f, 0, 210), ramp(t, 0.35f, kSeconds, 210, 0))));
}
