#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/node/Node.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"

namespace engine {

// A node that shows and plays one skeleton. The skeleton's origin is the node's origin (anchor
// (0, 0)), so an enemy stands with its feet on the node's position. The animation advances from the
// node's update, so pausing the node (pause()) pauses the animation too; colour and opacity tint
// every attachment and follow cascading parents.
class SkeletonAnimation : public Node {
public:
    using StartListener = std::function<void(int track, const std::string& animation)>;
    using CompleteListener = std::function<void(int track, const std::string& animation, int loopCount)>;
    using EndListener = std::function<void(int track, const std::string& animation)>;

    // Files are found through FileUtils; the data is shared through SkeletonDataCache. `scale`
    // scales the whole skeleton inside the node (the node's own scale comes on top).
    static SkeletonAnimation* createWithFiles(const std::string& jsonFile, const std::string& atlasFile,
                                              float scale = 1);
    // `stem` + ".json" and `stem` + ".atlas".
    static SkeletonAnimation* createWithStem(const std::string& stem, float scale = 1);
    static SkeletonAnimation* createWithData(SkeletonData* data, float scale = 1);

    SkeletonAnimation();
    ~SkeletonAnimation() override;
    bool initWithData(SkeletonData* data, float scale);
    const char* getTypeName() const override { return "SkeletonAnimation"; }

    // --- playing ---------------------------------------------------------------------------------
    // Null and a log line for an unknown animation (nothing changes).
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    TrackEntry* getCurrent(int track = 0) { return state_.getCurrent(track); }
    void clearTracks() { state_.clearTracks(); }
    void clearTrack(int track = 0) { state_.clearTrack(track); }
    // Speed of every track: 1 normal, 0.01 nearly frozen, 3 thrice as fast.
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }
    bool hasAnimation(const std::string& name) const;

    void setStartListener(StartListener l) { onStart_ = std::move(l); }
    void setCompleteListener(CompleteListener l) { onComplete_ = std::move(l); }
    void setEndListener(EndListener l) { onEnd_ = std::move(l); }

    // --- pose ------------------------------------------------------------------------------------
    bool setSkin(const std::string& name);
    void setToSetupPose();
    // The skeleton as posed by the last update: the bones take that pose in this call, so read
    // them through it rather than through a reference kept from before the update (their world
    // transforms: see Skeleton::updateWorldTransform).
    Skeleton& getSkeleton() {
        pose();
        return *skeleton_;
    }
    const Skeleton& getSkeleton() const {
        pose();
        return *skeleton_;
    }

    // A flash over the whole figure: its attachments drawn once more, added onto what lies below,
    // at this strength (0 none, 1 twice as bright). For hits; colour and tint are left alone.
    void setFlash(float strength) { flash_ = strength < 0 ? 0 : (strength > 1 ? 1 : strength); }
    float getFlash() const { return flash_; }

    // The drawn attachments' box in the node's own space, for the present pose. This and the
    // vertices bring the skeleton's world transforms up to date first.
    Rect getSkeletonBoundingBox() const;

    // Advances the animation by dt seconds (times the time scale). The bones take the pose it
    // gives when something draws or reads the skeleton, not before.
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& world) override;
    // The vertices draw() would send for this world transform (for tests and tools).
    int fillVertices(const AffineTransform& world, Vertex* out, Texture2D** textures) const;
    int getMaxQuads() const { return skeleton_ ? skeleton_->getMaxQuads() : 0; }

private:
    void onTrackEvent(const TrackEvent& e);
    void drawRuns(Renderer* renderer, int quads, BlendMode blend);
    // Poses the bones as the last update left the tracks, if that has not been done yet.
    void pose() const;

    std::unique_ptr<Skeleton> skeleton_;
    AnimationState state_;
    float timeScale_ = 1;
    float flash_ = 0;
    // The tracks as of the last update, waiting to pose the bones (a headless run never does).
    AnimationState::Pose pendingPose_;
    mutable bool poseDue_ = false;
    StartListener onStart_;
    CompleteListener onComplete_;
    EndListener onEnd_;
    std::vector<Vertex> vertices_;
    std::vector<Texture2D*> textures_;
};

}  // namespace engine
