#include "engine/skeleton/SkeletonAnimation.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/skeleton/SkeletonDataCache.h"

namespace engine {

namespace {

// cos and sin of a clockwise angle in degrees, exact at the quarter turns so a mirror is a mirror.
}  // namespace

SkeletonAnimation* SkeletonAnimation::createWithFiles(const std::string& jsonFile,
                                                      const std::string& atlasFile, float scale) {
    SkeletonData* data = SkeletonDataCache::getInstance().load(jsonFile, atlasFile);
    if (!data) return nullptr;
    return createWithData(data, scale);
}

SkeletonAnimation* SkeletonAnimation::createWithStem(const std::string& stem, float scale) {
    return createWithFiles(stem + ".json", stem + ".atlas", scale);
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data, float scale) {
    auto* node = new (std::nothrow) SkeletonAnimation();
    if (node && node->init() && node->initWithData(data, scale)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

SkeletonAnimation::SkeletonAnimation() = default;

SkeletonAnimation::~SkeletonAnimation() {
    state_.setListener(nullptr);
}

bool SkeletonAnimation::initWithData(SkeletonData* data, float scale) {
    if (!data) return false;
    skeleton_ = std::make_unique<Skeleton>(data);
    skeleton_->setScale(scale);
    vertices_.resize(static_cast<std::size_t>(skeleton_->getMaxQuads()) * 4);
    textures_.resize(static_cast<std::size_t>(skeleton_->getMaxQuads()));
    state_.setListener([this](const TrackEvent& e) { onTrackEvent(e); });
    scheduleUpdate();
    return true;
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    const AnimationData* a = skeleton_->getData()->findAnimation(name);
    if (!a) {
        log("SkeletonAnimation: %s has no animation %s", skeleton_->getData()->getName().c_str(),
            name.c_str());
        return nullptr;
    }
    TrackEntry* e = state_.setAnimation(track, a, loop);
    if (!e) log("SkeletonAnimation: no track %d", track);
    return e;
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const AnimationData* a = skeleton_->getData()->findAnimation(name);
    if (!a) {
        log("SkeletonAnimation: %s has no animation %s", skeleton_->getData()->getName().c_str(),
            name.c_str());
        return nullptr;
    }
    return state_.addAnimation(track, a, loop, delay);
}

bool SkeletonAnimation::hasAnimation(const std::string& name) const {
    return skeleton_->getData()->findAnimation(name) != nullptr;
}

void SkeletonAnimation::onTrackEvent(const TrackEvent& e) {
    const std::string& name = e.animation ? e.animation->name : getName();
    switch (e.type) {
        case TrackEventType::Start:
            if (onStart_) onStart_(e.track, name);
            break;
        case TrackEventType::Complete:
            if (onComplete_) onComplete_(e.track, name, e.loopCount);
            break;
        case TrackEventType::End:
            if (onEnd_) onEnd_(e.track, name);
            break;
    }
}

// Changes to the pose come after the animation's pose of the last update, as if that had been
// applied at once.
bool SkeletonAnimation::setSkin(const std::string& name) {
    pose();
    return skeleton_->setSkin(name);
}

void SkeletonAnimation::setToSetupPose() {
    pose();
    skeleton_->setToSetupPose();
}

// Only the tracks move here: posing the bones and their world transforms wait for a draw or a
// reader, so a skeleton nothing draws (a headless run) never pays for them.
void SkeletonAnimation::update(float dt) {
    state_.update(dt * timeScale_);
    if (state_.capturePose(pendingPose_)) poseDue_ = true;
}

void SkeletonAnimation::pose() const {
    if (!poseDue_) return;
    poseDue_ = false;
    pendingPose_.apply(*skeleton_);
}

Rect SkeletonAnimation::getSkeletonBoundingBox() const {
    pose();
    skeleton_->updateWorldTransform();
    return skeleton_->getBounds();
}

int SkeletonAnimation::fillVertices(const AffineTransform& world, Vertex* out, Texture2D** textures) const {
    pose();
    skeleton_->updateWorldTransform();
    Color3B c = getDisplayedColor();
    Color4F tint{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f};
    return skeleton_->fillVertices(world, tint, out, textures);
}

void SkeletonAnimation::draw(Renderer* renderer, const AffineTransform& world) {
    if (!renderer || !renderer->drawsPixels()) return;
    int quads = fillVertices(world, vertices_.data(), textures_.data());
    drawRuns(renderer, quads, BlendMode::Normal);
    if (flash_ <= 0) return;
    // The same quads again in white, added on: each keeps its own coverage, scaled by the flash.
    for (int i = 0; i < quads * 4; ++i) {
        Color4B& c = vertices_[static_cast<std::size_t>(i)].color;
        c = Color4B{255, 255, 255, static_cast<std::uint8_t>(static_cast<float>(c.a) * flash_)};
    }
    drawRuns(renderer, quads, BlendMode::Additive);
}

void SkeletonAnimation::drawRuns(Renderer* renderer, int quads, BlendMode blend) {
    // One call per run of quads on the same page: a one-page skeleton is one call.
    int start = 0;
    for (int i = 1; i <= quads; ++i) {
        if (i == quads ||
            textures_[static_cast<std::size_t>(i)] != textures_[static_cast<std::size_t>(start)]) {
            Texture2D* tex = textures_[static_cast<std::size_t>(start)];
            if (tex) renderer->drawQuads(tex, vertices_.data() + start * 4, i - start, blend);
            start = i;
        }
    }
}

}  // namespace engine
