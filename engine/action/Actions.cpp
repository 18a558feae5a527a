/*
 * Changes a node's position, angle, scale, opacity, colour or sprite frame over time, and combines
 * such actions one after another, side by side or endlessly. startWithTarget() comes first,
 * because it reads the node's present values; update() then works out the state for a progress t
 * from 0 to 1, and stop() ends the run. Sequence, Spawn and RepeatForever make these calls on
 * their children themselves. The state of a run lives in the action, so one action object serves
 * one run at a time.
 */
#include "engine/action/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/node/Node.h"
#include "engine/node/Sprite.h"

namespace engine {
namespace {
template <class T, class... Args>
T* make(Args&&... args) {
    return createRef<T>(std::forward<Args>(args)...);
}
// The difference is taken in float so that it can be negative: from 255 to 0 at t = 0.25 gives
// 191.25, rounded to 191. t must stay within 0 and 1, or the result may not fit the byte.
std::uint8_t lerpByte(std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<std::uint8_t>(std::lround(a + (static_cast<float>(b) - a) * t));
}
}  // namespace

// --- move ----------------------------------------------------------------------------------------------

MoveBy* MoveBy::create(float d, Vec2 delta) {
    return make<MoveBy>(d, delta);
}
bool MoveBy::init(float d, Vec2 delta) {
    delta_ = delta;
    return initWithDuration(d);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Moves relative to where the node is now, so two moves on one node add up.
    Vec2 current = target_->getPosition();
    // Whatever moved the node since the last update shifts the start too. With a delta of 100 from
    // 0, the node is at 50 at t = 0.5; if something else pushes it to 60, start_ becomes 10 and
    // the move ends at 110.
    start_ = start_ + (current - previous_);
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

MoveTo* MoveTo::create(float d, Vec2 position) {
    return make<MoveTo>(d, position);
}
bool MoveTo::init(float d, Vec2 position) {
    end_ = position;
    // The delta is a placeholder, since the distance is known only once there is a node to measure
    // from.
    return MoveBy::init(d, Vec2{});
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Measured afresh at each start, so a reused action heads for end_ from wherever the node then
    // stands; started again at end_, it has nowhere to go.
    delta_ = end_ - target->getPosition();
}

// --- rotate --------------------------------------------------------------------------------------------

RotateTo* RotateTo::create(float d, float deg) {
    return make<RotateTo>(d, deg);
}
bool RotateTo::init(float d, float deg) {
    end_ = deg;
    return initWithDuration(d);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The shortest way round.
    start_ = std::fmod(target->getRotation(), 360.0f);
    diff_ = end_ - start_;
    // From 350 to 10 the difference is -340, which becomes 20: the node turns forward through 360
    // and finishes at 370, the same heading as 10.
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float d, float deg) {
    return make<RotateBy>(d, deg);
}
bool RotateBy::init(float d, float deg) {
    delta_ = deg;
    return initWithDuration(d);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
// The angle is set outright from start_, so unlike in the moves, a rotation made by other code
// meanwhile is overwritten. The delta is not reduced to one turn: 720 spins the node twice.
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// --- scale / fade / tint -----------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    return make<ScaleTo>(d, sx, sy);
}
bool ScaleTo::init(float d, float sx, float sy) {
    endX_ = sx;
    endY_ = sy;
    return initWithDuration(d);
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

FadeTo* FadeTo::create(float d, std::uint8_t o) {
    return make<FadeTo>(d, o);
}
bool FadeTo::init(float d, std::uint8_t o) {
    to_ = o;
    return initWithDuration(d);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float d) {
    auto* p = new (std::nothrow) FadeIn();
    if (p && p->FadeTo::init(d, 255)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

FadeOut* FadeOut::create(float d) {
    auto* p = new (std::nothrow) FadeOut();
    if (p && p->FadeTo::init(d, 0)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

TintTo* TintTo::create(float d, Color3B c) {
    return make<TintTo>(d, c);
}
bool TintTo::init(float d, Color3B c) {
    to_ = c;
    return initWithDuration(d);
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor(
            Color3B{lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
}

// --- jump ----------------------------------------------------------------------------------------------

JumpBy* JumpBy::create(float d, Vec2 delta, float h, int jumps) {
    return make<JumpBy>(d, delta, h, jumps);
}
bool JumpBy::init(float d, Vec2 delta, float h, int jumps) {
    delta_ = delta;
    height_ = h;
    // At least one hop: with 0, frac would stay at 0 and the height would never show.
    jumps_ = std::max(1, jumps);
    return initWithDuration(d);
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void JumpBy::update(float t) {
    if (!target_) return;
    // Each hop is a parabola 4h·f(1-f) over its share of the time.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // Puts the node on the ground at the end, even if t runs slightly past 1.
    if (t >= 1.0f) frac = 0;
    // With a height of 40 and 2 jumps, t = 0.25 gives frac 0.5 and the full 40, and t = 0.5 gives
    // frac 0, a landing. The straight climb along delta_.y is added on top.
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    float x = delta_.x * t;
    Vec2 current = target_->getPosition();
    // Takes in movement from elsewhere, as MoveBy::update() does.
    start_ = start_ + (current - previous_);
    Vec2 p = start_ + Vec2{x, y};
    target_->setPosition(p);
    previous_ = p;
}

// --- delay / sequence / spawn / repeat ------------------------------------------------------------

DelayTime* DelayTime::create(float d) {
    auto* p = new (std::nothrow) DelayTime();
    if (p && p->initWithDuration(d)) {
        p->autorelease();
        return p;
    }
    // A failed allocation and a failed init share this exit, as deleting null does nothing.
    delete p;
    return nullptr;
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return make<Sequence>(actions);
}

// Null entries are left out, and a list with nothing else in it fails. ends_ holds the share of
// the total time at which each child finishes: children of 1 and 3 seconds give 0.25 and 1. If all
// are instant the total is 0, and each end is set to 1 to avoid dividing by zero.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0;
    for (auto* a : actions) {
        if (!a) continue;
        actions_.pushBack(a);
        total += a->getDuration();
    }
    if (actions_.empty()) return false;
    float acc = 0;
    for (auto* a : actions_) {
        acc += a->getDuration();
        ends_.push_back(total > 0 ? acc / total : 1.0f);
    }
    return initWithDuration(total);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child has started yet; update() starts the first one when it sees that the index differs.
    current_ = -1;
}

void Sequence::stop() {
    // Only the child in progress needs stopping. The range test leaves out -1, nothing started,
    // and the child count, all finished.
    if (current_ >= 0 && current_ < static_cast<int>(actions_.size())) actions_[current_]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // Finish every action whose end lies at or before t (instant ones included), then step the one
    // that holds t.
    const int n = static_cast<int>(actions_.size());
    for (int i = std::max(current_, 0); i < n; ++i) {
        float begin = i == 0 ? 0.0f : ends_[i - 1];
        float end = ends_[i];
        FiniteTimeAction* a = actions_[i];
        if (i != current_) {
            // Noted before the child starts, so that a stop() coming from inside that call reaches
            // the right child.
            current_ = i;
            a->startWithTarget(target_);
            if (!target_) return;  // a callback removed us
        }
        // A long frame can finish several children in one call, and each still gets its update(1)
        // so that it leaves its end state. The duration test is needed when all children are
        // instant: their ends are all 1, yet they must finish at t = 0.
        if (t >= end || a->getDuration() <= 0) {
            a->update(1.0f);
            a->stop();
            if (!target_) return;
            if (i == n - 1) {
                // Past the last index, so a further update() enters no child and stop() does not
                // stop the last one twice.
                current_ = n;
                return;
            }
            continue;
        }
        float span = end - begin;
        // Rescales t to the child's own share: with ends at 0.25 and 1, t = 0.5 gives the second
        // child 0.25 / 0.75, a third of its way.
        a->update(span > 0 ? (t - begin) / span : 1.0f);
        return;
    }
}

Action* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    // Children are cloned too, because each keeps the state of its own run and two sequences could
    // not share it. The cast is unchecked and relies on a child's clone being of a finite kind as
    // well.
    for (auto* a : actions_) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return create(copies);
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return make<Spawn>(std::vector<FiniteTimeAction*>(actions));
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (auto* a : actions) {
        if (!a) continue;
        actions_.pushBack(a);
        // The spawn lasts as long as its longest child.
        longest = std::max(longest, a->getDuration());
    }
    if (actions_.empty()) return false;
    return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (auto* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (auto* a : actions_) a->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    for (auto* a : actions_) {
        float d = a->getDuration();
        // Converts the shared progress to each child's own. With children of 1 and 4 seconds, t =
        // 0.5 is 2 seconds in: the first is held at 1 and the second is at 0.5.
        float local = d > 0 ? std::min(1.0f, t * duration_ / d) : 1.0f;
        a->update(local);
    }
}

Action* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto* a : actions_) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return make<Spawn>(copies);
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return make<RepeatForever>(action);
}
bool RepeatForever::init(ActionInterval* action) {
    // start, stop and step use inner_ without a test, so a null action has to be turned away here.
    if (!action) return false;
    inner_ = action;
    return true;
}
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}
void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}
void RepeatForever::step(float dt) {
    inner_->step(dt);
    if (inner_->isDone()) {
        // Read before the restart, which begins a new count of the time. A round of 1 second that
        // has reached 1.25 passes 0.25 on, so the loop does not drift behind the clock.
        float over = inner_->getElapsed() - inner_->getDuration();
        inner_->startWithTarget(target_);
        inner_->step(0);                   // first tick
        if (over > 0) inner_->step(over);  // carry the overshoot into the next round
    }
}
Action* RepeatForever::clone() const {
    return create(static_cast<ActionInterval*>(inner_->clone()));
}

// --- instant ------------------------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) {
    return make<CallFunc>(std::move(fn));
}
bool CallFunc::init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}
// Ignores the progress and calls the function at each update. In a Sequence that means once per
// run, as an instant child gets a single update(1) there.
void CallFunc::update(float) {
    if (fn_) {
        auto fn = fn_;  // the call may destroy this action
        fn();
    }
}

// --- animation ------------------------------------------------------------------------------------

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
    return make<Animation>(frames, delay, loops);
}
bool Animation::init(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
    for (auto* f : frames) frames_.pushBack(f);
    delay_ = delay;
    // With 0 loops Animate would count 0 frames in total and arrive at index -1.
    loops_ = std::max(1u, loops);
    return true;
}

Animate* Animate::create(Animation* animation) {
    return make<Animate>(animation);
}
bool Animate::init(Animation* animation) {
    if (!animation) return false;
    animation_ = animation;
    return initWithDuration(animation->getDuration());
}
void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Matches no index, so the first update sets a frame even when that is frame 0.
    lastFrame_ = -1;
    if (auto* s = dynamic_cast<Sprite*>(target)) original_ = s->getSpriteFrame();
}
void Animate::stop() {
    // The frame is put back before the base stop(), while target_ is still at hand. The cast gives
    // null for a null target or a node that is no sprite, and then nothing is restored.
    if (animation_->getRestoreOriginalFrame() && original_)
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setSpriteFrame(original_.get());
    ActionInterval::stop();
}
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    const int n = static_cast<int>(frames.size());
    const int total = n * static_cast<int>(animation_->getLoops());
    // With 4 frames and 2 loops the total is 8: t = 0.6 gives 4, which wraps to frame 0 of the
    // second round. At t = 1 the result would be 8 and wrap to the first frame, so it is held at
    // 7, the last frame.
    int index = std::min(total - 1, static_cast<int>(t * static_cast<float>(total)));
    index %= n;
    // The sprite is touched only when the index changes, so a frame set by other code stays until
    // then.
    if (index != lastFrame_) {
        sprite->setSpriteFrame(frames[static_cast<std::size_t>(index)]);
        lastFrame_ = index;
    }
}

}  // namespace engine
