/*
 * Runs timed and per-frame callbacks for targets, which are compared as addresses and not
 * dereferenced. Callers register and remove entries at any time, and update() steps them once per
 * frame. While update() runs, additions wait in pending lists and removals only set a flag, so the
 * lists being walked neither grow nor shrink. The sweep at the end of update() drops flagged
 * entries and then appends the pending ones.
 */
#include "engine/node/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {
namespace {
// Frame steps of 1/60 s summed in floating point land a hair short of round intervals (0.1 s, 6 s);
// the slack makes "every 6 s" fire on frame 360, not 361.
constexpr double kSlack = 1e-6;
}  // namespace

// Flagged timers are skipped, so a key unscheduled and scheduled again before the sweep gets a new
// timer. The returned pointer holds only until its list next changes.
Scheduler::Timer* Scheduler::findTimer(const std::string& key, const void* target) {
    for (auto& t : timers_)
        if (!t.removed && t.target == target && t.key == key) return &t;
    for (auto& t : pendingTimers_)
        if (!t.removed && t.target == target && t.key == key) return &t;
    return nullptr;
}

void Scheduler::schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    if (!cb || key.empty()) {
        log("engine: schedule needs a callback and a key");
        return;
    }
    if (Timer* existing = findTimer(key, target)) {
        // Same key again: keep the timer, take the new interval (the elapsed time carries on).
        existing->interval = interval;
        // The new repeat, delay and paused arguments are dropped here; the existing timer keeps
        // its own.
        existing->cb = std::move(cb);
        return;
    }
    // A target paused earlier passes its pause on to entries added later, which would otherwise
    // run at once.
    bool targetPaused =
        paused || std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
    Timer t{std::move(cb), target, key,       interval, delay,        0,
            repeat,        0,      delay > 0, false,    targetPaused, ++serial_};
    // Growing timers_ during the loop could reallocate it under the reference update() holds.
    if (updating_)
        pendingTimers_.push_back(std::move(t));
    else
        timers_.push_back(std::move(t));
}

// The entry and whatever its callback captured stay in memory until the sweep in the next or
// current update().
void Scheduler::unschedule(const std::string& key, void* target) {
    for (auto& t : timers_)
        if (t.target == target && t.key == key) t.removed = true;
    for (auto& t : pendingTimers_)
        if (t.target == target && t.key == key) t.removed = true;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto& t : timers_)
        if (t.target == target) t.removed = true;
    for (auto& t : pendingTimers_)
        if (t.target == target) t.removed = true;
    unscheduleUpdate(target);
    // Forgetting the pause matters because a new object may get the same address and would start
    // out paused.
    pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target),
                         pausedTargets_.end());
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return const_cast<Scheduler*>(this)->findTimer(key, target) != nullptr;
}

void Scheduler::scheduleUpdate(Callback cb, void* target, bool paused) {
    // Unlike schedule(), a second registration for the same target is ignored and its callback
    // dropped.
    for (auto& u : updates_)
        if (!u.removed && u.target == target) return;
    for (auto& u : pendingUpdates_)
        if (!u.removed && u.target == target) return;
    bool targetPaused =
        paused || std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
    UpdateEntry e{std::move(cb), target, false, targetPaused};
    if (updating_)
        pendingUpdates_.push_back(std::move(e));
    else
        updates_.push_back(std::move(e));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto& u : updates_)
        if (u.target == target) u.removed = true;
    for (auto& u : pendingUpdates_)
        if (u.target == target) u.removed = true;
}

// The target is remembered even when it has no entries yet, so that later ones start paused.
void Scheduler::pauseTarget(void* target) {
    if (std::find(pausedTargets_.begin(), pausedTargets_.end(), target) == pausedTargets_.end())
        pausedTargets_.push_back(target);
    for (auto& t : timers_)
        if (t.target == target) t.paused = true;
    for (auto& t : pendingTimers_)
        if (t.target == target) t.paused = true;
    for (auto& u : updates_)
        if (u.target == target) u.paused = true;
    for (auto& u : pendingUpdates_)
        if (u.target == target) u.paused = true;
}

// Each entry has a single paused flag, so this also starts entries that were registered with
// paused set to true.
void Scheduler::resumeTarget(void* target) {
    pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target),
                         pausedTargets_.end());
    for (auto& t : timers_)
        if (t.target == target) t.paused = false;
    for (auto& t : pendingTimers_)
        if (t.target == target) t.paused = false;
    for (auto& u : updates_)
        if (u.target == target) u.paused = false;
    for (auto& u : pendingUpdates_)
        if (u.target == target) u.paused = false;
}

void Scheduler::update(float rawDt) {
    const double dt = static_cast<double>(rawDt) * timeScale_;
    updating_ = true;

    // Index loops: a callback may schedule (goes to pending) or unschedule (marks removed). An update
    // entry is never replaced nor moved while the loop runs (reserve() waits for its end), so each
    // is called where it lies, without a copy: this loop runs every node's update every frame.
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        // Tested just before the call, so an entry removed or paused by an earlier callback is
        // skipped in this same frame.
        if (updates_[i].removed || updates_[i].paused) continue;
        updates_[i].cb(static_cast<float>(dt));
    }

    for (std::size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].removed || timers_[i].paused) continue;
        Timer& t = timers_[i];
        t.elapsed += dt;
        // Time past the delay counts towards the interval. With delay 1, interval 0.5 and frames
        // of 0.4, the first run comes at 1.2 and carries over 0.2; the next frame reaches 0.6 and
        // fires again, leaving 0.1.
        if (t.useDelay) {
            if (t.elapsed + kSlack < t.delay) continue;
            float fired = static_cast<float>(t.elapsed);
            t.elapsed -= t.delay;
            t.useDelay = false;
            t.timesRun++;
            // A copy is called because the callback may schedule its own key again, which replaces
            // t.cb while it would still be executing.
            Callback cb = t.cb;
            cb(fired);
        } else if (t.interval <= 0) {
            float fired = static_cast<float>(t.elapsed);
            t.elapsed = 0;
            t.timesRun++;
            Callback cb = t.cb;
            cb(fired);
        } else if (t.elapsed + kSlack >= t.interval) {
            // At most one run per frame: with interval 0.1, a frame of 0.35 fires once with 0.35
            // and leaves 0.25, which later frames work off one run at a time.
            float fired = static_cast<float>(t.elapsed);
            t.elapsed -= t.interval;
            // The slack can fire a hair early, which would leave a tiny negative remainder.
            if (t.elapsed < 0) t.elapsed = 0;
            t.timesRun++;
            Callback cb = t.cb;
            cb(fired);
        } else {
            continue;
        }
        // `t` may be stale if the callback scheduled into pending only: timers_ itself never grows here.
        Timer& after = timers_[i];
        // The delayed run counts too. With repeat 2, timesRun reaches 3 after the third run and
        // the timer goes; with repeat 0 it goes after the first.
        if (!after.removed && after.repeat != kRepeatForever && after.timesRun > after.repeat)
            after.removed = true;
    }

    updating_ = false;
    // The loop is over, so moving the entries is harmless now.
    if (reserveUpdates_ > updates_.capacity()) updates_.reserve(reserveUpdates_);
    updates_.erase(
        std::remove_if(updates_.begin(), updates_.end(), [](const UpdateEntry& u) { return u.removed; }),
        updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; }),
                  timers_.end());
    // Appending after the sweep keeps registration order. An entry added and removed within the
    // same frame is dropped without having run.
    for (auto& u : pendingUpdates_)
        if (!u.removed) updates_.push_back(std::move(u));
    pendingUpdates_.clear();
    for (auto& t : pendingTimers_)
        if (!t.removed) timers_.push_back(std::move(t));
    pendingTimers_.clear();
}

void Scheduler::reserve(std::size_t timers, std::size_t updates) {
    // Additions made by callbacks land in the pending lists first, so those need the room as well.
    pendingTimers_.reserve(timers);
    pendingUpdates_.reserve(updates);
    // The running loop's own entries must stay where they are until it ends.
    if (updating_) {
        reserveUpdates_ = std::max(reserveUpdates_, updates);
    } else {
        updates_.reserve(updates);
    }
    // This may move the timers during the loop; update() copes by calling a copy of the callback
    // and fetching the entry again by index afterwards.
    timers_.reserve(timers);
}

}  // namespace engine
