#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/node/Action.h"
#include "engine/node/Node.h"
#include "engine/ui/TimelineData.h"

namespace engine::ui {

// A layout's animation: keyframe tracks on named nodes, at 60 frames per second. It runs as an
// action on the layout's root (node->runAction(timeline)), so it steps with the frame and pausing
// the node pauses it. Tracks find their nodes by name below the node it runs on (or that node).
//
// Playing goes forward from a current frame towards the end frame. Without looping it stops on
// the end frame; with looping it wraps to the start frame, so "start at frame s, loop from a to b"
// is gotoFrameAndPlay(a, b, s, true) and may begin before a. The time speed scales the frames per
// second. The end-of-play callback runs each time the end frame is reached. A timeline never
// finishes as an action: it stays with its node, ready to play again.
class Timeline : public Action {
public:
    static constexpr float kFramesPerSecond = 60;

    static Timeline* create(const TimelineData& data);
    bool init(const TimelineData& data);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    Action* clone() const override;

    // To the end of the duration.
    void gotoFrameAndPlay(int startFrame, bool loop);
    void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
    void gotoFrameAndPlay(int startFrame, int endFrame, int currentFrame, bool loop);
    void play(int fromFrame, int toFrame, bool loop) {
        gotoFrameAndPlay(fromFrame, toFrame, fromFrame, loop);
    }
    // A named range of the layout; false (and nothing changes) when there is none of that name.
    bool play(const std::string& animationName, bool loop);
    void gotoFrameAndPause(int frame);
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    bool isPlaying() const { return playing_; }

    void setTimeSpeed(float speed) { speed_ = speed > 0 ? speed : 0; }
    float getTimeSpeed() const { return speed_; }
    int getDuration() const { return data_.duration; }
    int getStartFrame() const { return start_; }
    int getEndFrame() const { return end_; }
    int getCurrentFrame() const;
    double getCurrentFramePrecise() const { return frame_; }
    bool isLooping() const { return loop_; }

    void setLastFrameCallFunc(std::function<void()> callback) { lastFrameCallback_ = std::move(callback); }
    void clearLastFrameCallFunc() { lastFrameCallback_ = nullptr; }

    const TimelineData& getData() const { return data_; }
    // Puts every animated node in its state at a frame.
    void applyFrame(double frame);

private:
    void bind(Node* root);
    void reachedEnd();

    TimelineData data_;
    std::vector<RefPtr<Node>> bound_;  // one per track; null where no node has the track's name
    double frame_ = 0;
    int start_ = 0, end_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    float speed_ = 1;
    std::function<void()> lastFrameCallback_;
};

}  // namespace engine::ui
