/*
 * Declares the actions that change a node over time, those that group or repeat other actions, and
 * the frame list that Animate plays. An action gets its settings through create() and init(),
 * takes up a node in startWithTarget(), and is then driven by update(t), or by step(dt) in
 * RepeatForever. Values tied to one run, such as start_ or from_, are kept apart from the
 * settings. The inline clone() methods pass on the settings alone, so a copy carries nothing over
 * from a run in progress.
 */
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Vector.h"
#include "engine/node/Action.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, Vec2 delta);
    bool init(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Passes the configured offset, not start_ or previous_, so a clone made halfway through a
    // move still covers the whole of delta_.
    Action* clone() const override { return create(duration_, delta_); }

protected:
    Vec2 delta_, start_, previous_;
};

// Has no update() of its own: MoveBy's moves the node here too. Only the start and the clone
// differ, and the Vec2 given to create() is a position instead of an offset.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, Vec2 position);
    bool init(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    // Needed although MoveBy has a clone(): the inherited one would return a MoveBy built from
    // delta_, which from another starting point ends somewhere else.
    Action* clone() const override { return create(duration_, end_); }

private:
    Vec2 end_;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(duration_, end_); }

private:
    float end_ = 0, start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(duration_, delta_); }

private:
    float delta_ = 0, start_ = 0;
};

class ScaleTo : public ActionInterval {
public:
    // One factor for both axes; create(1, 2) is the same as create(1, 2, 2).
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float sx, float sy);
    bool init(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Passes both axes, since the one-factor create() would lose a scale that differs between x
    // and y.
    Action* clone() const override { return create(duration_, endX_, endY_); }

private:
    float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    bool init(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(duration_, to_); }

protected:
    // Eight bits each, so opacity runs from 0 to 255. A difference of the two can be negative and
    // needs a wider signed type.
    std::uint8_t to_ = 255, from_ = 255;
};

// Adds no state and no motion to FadeTo; it fixes the opacity so that callers give only a
// duration.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    // Finds FadeIn's own create(), which hides FadeTo's. Without this override a clone would be a
    // plain FadeTo.
    Action* clone() const override { return create(duration_); }
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    Action* clone() const override { return create(duration_); }
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, Color3B color);
    static TintTo* create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return create(duration, Color3B{r, g, b});
    }
    bool init(float duration, Color3B color);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Action* clone() const override { return create(duration_, to_); }

private:
    Color3B to_, from_;
};

// Jumps `jumps` times along a parabola while moving by `delta`.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, int jumps);
    bool init(float duration, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // All four settings go along; leaving out jumps_ or height_ would change the path, though not
    // the end point.
    Action* clone() const override { return create(duration_, delta_, height_, jumps_); }

protected:
    Vec2 delta_, start_, previous_;
    float height_ = 0;
    int jumps_ = 1;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    // Empty on purpose: the target stays as it is while the duration runs out.
    void update(float) override {}
    Action* clone() const override { return create(duration_); }
};

// Runs its actions one after the other; instant actions take no frame of their own.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Action* clone() const override;

private:
    Vector<FiniteTimeAction> actions_;
    // -1 is no valid index into actions_, so it can stand for "no action current"; check for it
    // before indexing.
    int current_ = -1;
    // For actions of 1 s and 3 s the entries are 0.25 and 1, on the same 0..1 scale as the t of
    // update().
    std::vector<float> ends_;  // cumulative end time of each action, as a fraction
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Action* clone() const override;

private:
    Vector<FiniteTimeAction> actions_;
};

// Derives from Action directly and has no duration of its own, so it overrides step(dt) where the
// others override update(t). As create() takes an ActionInterval, one RepeatForever cannot be the
// inner action of another.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // Never done by itself, so it runs until something stops it.
    bool isDone() const override { return false; }
    Action* clone() const override;

private:
    RefPtr<ActionInterval> inner_;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    bool init(std::function<void()> fn);
    void update(float t) override;
    // Copies the function object. Whatever it captured by pointer or reference is shared by both
    // actions and must outlive both.
    Action* clone() const override { return create(fn_); }

private:
    std::function<void()> fn_;
};

// Frames with a delay per frame. Missing frames are simply not in the list.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);
    const Vector<SpriteFrame>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    unsigned getLoops() const { return loops_; }
    float getDuration() const {
        // Counts all loops: 5 frames at 0.1 s with 2 loops last 1 s. No frames, or 0 loops, gives
        // 0, so check before dividing by it.
        return delay_ * static_cast<float>(frames_.size()) * static_cast<float>(loops_);
    }
    void setRestoreOriginalFrame(bool r) { restoreOriginal_ = r; }
    bool getRestoreOriginalFrame() const { return restoreOriginal_; }

private:
    Vector<SpriteFrame> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginal_ = false;
};

// Plays an animation on a Sprite target.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The clone is given the same Animation object, so a later setRestoreOriginalFrame() on it
    // concerns both.
    Action* clone() const override { return create(animation_.get()); }
    Animation* getAnimation() const { return animation_.get(); }
    int getCurrentFrameIndex() const { return lastFrame_; }

private:
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> original_;
    // -1 until a frame has been recorded, and getCurrentFrameIndex() passes that on; callers must
    // not use it as an index unchecked.
    int lastFrame_ = -1;
};

}  // namespace engine
