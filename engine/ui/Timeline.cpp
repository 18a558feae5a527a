/*
 * Plays keyframe tracks on the nodes below a target. Starting the action binds tracks to nodes by
 * name; step then moves frame_ forward and applyFrame samples the tracks and writes the values to
 * the bound nodes. The play calls may come before the start: they set range and position, which
 * startWithTarget shows once the nodes are known. Reaching the end frame goes through reachedEnd,
 * which wraps or stops and then runs the callback.
 */
#include "engine/ui/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine::ui {
namespace {
// Rounds before clamping, so a sampled 254.6 becomes 255 and values outside the byte range stick
// to its ends instead of wrapping round.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}
}  // namespace

Timeline* Timeline::create(const TimelineData& data) {
    return createRef<Timeline>(data);
}

bool Timeline::init(const TimelineData& data) {
    data_ = data;
    // A speed of 0 or less in the data counts as 1, whereas setTimeSpeed turns such a value into
    // 0, which holds the frame still.
    speed_ = data.speed > 0 ? data.speed : 1;
    end_ = data.duration;
    return true;
}

// The copy has the data and the current speed, but not the position, the range being played or the
// callback.
Action* Timeline::clone() const {
    Timeline* t = create(data_);
    if (t) t->setTimeSpeed(speed_);
    return t;
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bind(target);
    // Played before it was run: show where it stands at once.
    if (playing_ || frame_ > 0) applyFrame(frame_);
}

void Timeline::stop() {
    // Drops the references to the nodes; until the next start applyFrame has nothing to write to.
    bound_.clear();
    Action::stop();
}

void Timeline::bind(Node* root) {
    // One slot per track, so that applyFrame can use the same index for both; a track without a
    // node keeps null and is skipped.
    bound_.assign(data_.tracks.size(), nullptr);
    if (!root) return;
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < data_.tracks.size(); ++i) {
        const std::string& name = data_.tracks[i].node;
        Node* n = root->getName() == name ? root : root->findDescendantByName(name);
        if (n)
            bound_[i] = n;
        else if (std::find(missing.begin(), missing.end(), name) == missing.end())
            missing.push_back(name);
    }
    for (const std::string& name : missing) log("engine: timeline: no node named \"%s\"", name.c_str());
}

void Timeline::gotoFrameAndPlay(int startFrame, bool loop) {
    gotoFrameAndPlay(startFrame, data_.duration, startFrame, loop);
}

void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
    gotoFrameAndPlay(startFrame, endFrame, startFrame, loop);
}

void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, int currentFrame, bool loop) {
    start_ = std::max(0, startFrame);
    end_ = std::max(start_, endFrame);
    // The lower bound is 0, not start_, so that play may lead into a loop from before its start.
    frame_ = std::clamp(currentFrame, 0, end_);
    loop_ = loop;
    playing_ = true;
    applyFrame(frame_);
}

bool Timeline::play(const std::string& animationName, bool loop) {
    for (const TimelineAnimation& a : data_.animations) {
        if (a.name != animationName) continue;
        play(a.from, a.to, loop);
        return true;
    }
    log("engine: timeline has no animation named \"%s\"", animationName.c_str());
    return false;
}

void Timeline::gotoFrameAndPause(int frame) {
    playing_ = false;
    frame_ = std::max(0, frame);
    applyFrame(frame_);
}

int Timeline::getCurrentFrame() const {
    // Frames add up in steps of dt x 60; a hair below a whole frame still counts as that frame.
    return static_cast<int>(std::floor(frame_ + 1e-4));
}

void Timeline::step(float dt) {
    if (!playing_ || !target_) return;
    // At speed 1 a dt of 1/60 second moves one frame.
    frame_ += static_cast<double>(dt) * kFramesPerSecond * speed_;
    if (frame_ + 1e-4 >= end_) {
        reachedEnd();
        return;
    }
    applyFrame(frame_);
}

void Timeline::reachedEnd() {
    if (loop_ && end_ > start_) {
        const double span = end_ - start_;
        // Keeps the overshoot, so a loop does not lose time: in a loop from 10 to 40, frame 75 is
        // 35 past the end, and 35 mod 30 puts it at 15. The max is for a frame accepted just below
        // the end, where the difference is slightly negative.
        frame_ = start_ + std::fmod(std::max(0.0, frame_ - end_), span);
    } else {
        // A loop over an empty range stays on its start frame and keeps playing, so each further
        // step comes here again.
        frame_ = loop_ ? start_ : end_;
        if (!loop_) playing_ = false;
    }
    // A loop shows the end frame's state as its start (a loop's ends match); a single play rests on it.
    applyFrame(loop_ ? frame_ : end_);
    if (lastFrameCallback_) {
        RefPtr<Timeline> keep(this);  // the callback may stop this action
        // A copy is called, since the callback may replace or clear lastFrameCallback_ while it
        // runs.
        std::function<void()> cb = lastFrameCallback_;
        cb();
    }
}

void Timeline::applyFrame(double frame) {
    const float f = static_cast<float>(frame);
    // bound_ is empty before the start and after stop, and then the loop does nothing.
    for (std::size_t i = 0; i < data_.tracks.size() && i < bound_.size(); ++i) {
        Node* n = bound_[i].get();
        if (!n) continue;
        const TimelineTrack& track = data_.tracks[i];
        float v[3];
        track.sample(f, v);
        switch (track.property) {
            case TimelineProperty::Position: n->setPosition({v[0], v[1]}); break;
            case TimelineProperty::Scale:
                n->setScaleX(v[0]);
                n->setScaleY(v[1]);
                break;
            case TimelineProperty::Rotation: n->setRotation(v[0]); break;
            case TimelineProperty::Opacity: n->setOpacity(toByte(v[0])); break;
            case TimelineProperty::Color:
                n->setColor(Color3B{toByte(v[0]), toByte(v[1]), toByte(v[2])});
                break;
            case TimelineProperty::Visible: n->setVisible(v[0] >= 0.5f); break;
        }
    }
}

}  // namespace engine::ui
