/*
 * Plays animations on a fixed set of tracks and tells a listener when they start, complete and
 * end. update moves each track's clock, hands over to the queue when switchAt is reached, and
 * stores events in a buffer that drain delivers once every track has moved. Posing is separate:
 * capturePose copies what is playing, and Pose::apply lays it on a skeleton in track order, so
 * higher tracks overwrite lower ones.
 */
#include "engine/skeleton/AnimationState.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/skeleton/Skeleton.h"

namespace engine {

const std::string& TrackEntry::getAnimationName() const {
    static const std::string kNone;
    return animation ? animation->name : kNone;
}

// Queued entries are dropped without events, as they never started. The End event of the replaced
// entry is only stored here; it reaches the listener at the next drain.
TrackEntry* AnimationState::setAnimation(int track, const AnimationData* animation, bool loop) {
    if (track < 0 || track >= kMaxTracks || !animation) return nullptr;
    Track& t = tracks_[static_cast<std::size_t>(track)];
    endCurrent(track);
    t.queued = 0;
    t.current = TrackEntry{animation, loop, 0, 0, false, false};
    t.hasCurrent = true;
    return &t.current;
}

TrackEntry* AnimationState::addAnimation(int track, const AnimationData* animation, bool loop, float delay) {
    if (track < 0 || track >= kMaxTracks || !animation) return nullptr;
    Track& t = tracks_[static_cast<std::size_t>(track)];
    if (!t.hasCurrent) {
        t.current = TrackEntry{animation, loop, 0, delay > 0 ? delay : 0, false, false};
        t.hasCurrent = true;
        return &t.current;
    }
    if (t.queued >= kMaxQueued) {
        log("AnimationState: track %d already has %d animations queued; %s dropped", track, kMaxQueued,
            animation->name.c_str());
        return nullptr;
    }
    // The result points into the queue, whose entries move down one place at each switch, so it
    // should not be kept across updates.
    TrackEntry& e = t.queue[static_cast<std::size_t>(t.queued++)];
    e = TrackEntry{animation, loop, 0, delay, false, false};
    // switchAt belongs to queue[0] alone; later entries get theirs when they reach the front.
    if (t.queued == 1) computeSwitch(t);
    return &e;
}

void AnimationState::computeSwitch(Track& t) {
    const TrackEntry& cur = t.current;
    const TrackEntry& next = t.queue[0];
    float d = cur.animation->duration;
    if (next.delay > 0) {
        t.switchAt = next.delay;
        return;
    }
    float at = d + next.delay;
    // Moves the switch to the end of the loop now running: with duration 2, delay 0 and current
    // time 5, at goes from 2 to 2 + 2 * 2 = 6.
    if (cur.loop && d > 0 && cur.time > at) at += std::ceil((cur.time - at) / d) * d;
    t.switchAt = at < 0 ? 0 : at;
}

void AnimationState::clearTrack(int track) {
    if (track < 0 || track >= kMaxTracks) return;
    endCurrent(track);
    tracks_[static_cast<std::size_t>(track)].queued = 0;
    drain();
}

void AnimationState::clearTracks() {
    for (int i = 0; i < kMaxTracks; ++i) {
        endCurrent(i);
        tracks_[static_cast<std::size_t>(i)].queued = 0;
    }
    drain();
}

TrackEntry* AnimationState::getCurrent(int track) {
    if (track < 0 || track >= kMaxTracks) return nullptr;
    Track& t = tracks_[static_cast<std::size_t>(track)];
    return t.hasCurrent ? &t.current : nullptr;
}

void AnimationState::endCurrent(int track) {
    Track& t = tracks_[static_cast<std::size_t>(track)];
    if (!t.hasCurrent) return;
    // An entry still waiting out its delay has posted no Start, so it gets no End either.
    if (t.current.started) post(TrackEventType::End, track, t.current);
    t.hasCurrent = false;
}

void AnimationState::post(TrackEventType type, int track, const TrackEntry& e, int loops) {
    // Delivered events keep their places until drain finishes, so this limit also bounds the drain
    // loop.
    if (eventCount_ >= kMaxEvents) return;  // a listener that keeps restarting animations
    events_[static_cast<std::size_t>(eventCount_++)] = TrackEvent{type, track, e.animation, loops};
}

void AnimationState::update(float dt) {
    // Written this way round so that NaN becomes 0 as well as negative steps.
    if (!(dt > 0)) dt = 0;
    for (int i = 0; i < kMaxTracks; ++i) {
        Track& t = tracks_[static_cast<std::size_t>(i)];
        if (!t.hasCurrent) continue;
        TrackEntry& e = t.current;
        float step = dt;
        if (e.delay > 0) {
            e.delay -= step;
            if (e.delay > 0) continue;
            // Only the time past the delay is played: a delay of 0.3 and a step of 0.5 leave 0.2.
            step = -e.delay;
            e.delay = 0;
        }
        if (!e.started) {
            e.started = true;
            post(TrackEventType::Start, i, e);
        }
        float before = e.time;
        e.time += step;
        float d = e.animation->duration;
        if (e.loop) {
            if (d > 0) {
                auto loopsBefore = static_cast<long long>(std::floor(before / d));
                auto loopsNow = static_cast<long long>(std::floor(e.time / d));
                // A long step posts one event with the total: with duration 1, going from 0.5 to
                // 3.2 reports 3 loops once.
                if (loopsNow > loopsBefore) post(TrackEventType::Complete, i, e, static_cast<int>(loopsNow));
            }
        } else if (!e.completed && e.time >= d) {
            // The time keeps growing after this, because switchAt may lie beyond the duration.
            e.completed = true;
            post(TrackEventType::Complete, i, e, 1);
        }
        if (t.queued > 0 && e.time >= t.switchAt) {
            float leftover = e.time - t.switchAt;
            // e refers to t.current, so End must be posted before the next entry overwrites it.
            post(TrackEventType::End, i, e);
            t.current = t.queue[0];
            for (int q = 1; q < t.queued; ++q)
                t.queue[static_cast<std::size_t>(q - 1)] = t.queue[static_cast<std::size_t>(q)];
            --t.queued;
            // The delay has already been spent through switchAt; left positive, it would be
            // counted down again.
            t.current.delay = 0;
            t.current.time = leftover;
            t.current.started = true;
            post(TrackEventType::Start, i, t.current);
            // Must follow the new time, which computeSwitch reads for looping entries.
            if (t.queued > 0) computeSwitch(t);
        }
    }
    drain();
}

void AnimationState::drain() {
    if (draining_) return;  // a listener's own calls are reported by the loop below
    draining_ = true;
    // Listeners may start animations, which posts more events; each is delivered once, in order.
    for (int i = 0; i < eventCount_; ++i) {
        TrackEvent ev = events_[static_cast<std::size_t>(i)];
        if (listener_) listener_(ev);
    }
    eventCount_ = 0;
    draining_ = false;
}

bool AnimationState::apply(Skeleton& skeleton) const {
    Pose pose;
    if (!capturePose(pose)) return false;
    pose.apply(skeleton);
    return true;
}

bool AnimationState::capturePose(Pose& out) const {
    int count = 0;
    for (const Track& t : tracks_) {
        if (!t.hasCurrent || t.current.delay > 0) continue;
        if (count == 0) out.count = 0;
        out.tracks[static_cast<std::size_t>(count++)] =
            Pose::Track{t.current.animation, t.current.time, t.current.loop};
    }
    if (count == 0) return false;
    out.count = count;
    return true;
}

void AnimationState::Pose::apply(Skeleton& skeleton) const {
    if (count == 0) return;
    // Without this, bones keyed by an earlier animation but not by these would keep their old
    // pose.
    skeleton.setBonesToSetupPose();
    for (int i = 0; i < count; ++i) {
        const Track& t = tracks[static_cast<std::size_t>(i)];
        t.animation->apply(skeleton, t.time, t.loop);
    }
}

}  // namespace engine
