#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/skeleton/Animation.h"

namespace engine {

class Skeleton;

// One animation playing (or waiting to play) on a track.
struct TrackEntry {
    const AnimationData* animation = nullptr;
    bool loop = false;
    float time = 0;   // seconds played, not wrapped
    float delay = 0;  // for queued entries: when to follow the one before (see addAnimation)
    bool started = false;
    bool completed = false;  // a non-looping entry reached its end (and holds its last pose)

    const std::string& getAnimationName() const;
};

enum class TrackEventType { Start, Complete, End };

struct TrackEvent {
    TrackEventType type = TrackEventType::Start;
    int track = 0;
    const AnimationData* animation = nullptr;
    int loopCount = 0;  // for Complete: how many times the entry has now finished
};

// Tracks of animations applied one over another (higher tracks win on the bones they key), each
// with a short queue. No mixing between animations: a new one takes over at once. Fixed capacity,
// so playing allocates nothing.
class AnimationState {
public:
    static constexpr int kMaxTracks = 4;
    static constexpr int kMaxQueued = 8;
    using Listener = std::function<void(const TrackEvent&)>;

    // Replaces the track's current and queued entries. Null for a bad track or animation.
    TrackEntry* setAnimation(int track, const AnimationData* animation, bool loop);
    // Queues after the track's last entry. delay > 0: that many seconds after the previous entry
    // started; delay <= 0: at the previous entry's end (for a looping one, the end of the loop then
    // running) plus delay. On an empty track it starts after delay seconds (when positive).
    TrackEntry* addAnimation(int track, const AnimationData* animation, bool loop, float delay);
    void clearTrack(int track);
    void clearTracks();
    TrackEntry* getCurrent(int track);

    // Advances the tracks by dt seconds (already scaled) and reports what happened.
    void update(float dt);
    // Bones start from the set-up pose, then each track in order poses what it keys. False when no
    // track is playing (the pose is then left alone).
    bool apply(Skeleton& skeleton) const;

    // What apply() would pose now: each playing track's animation, time and loop. Taken after an
    // update and applied later, it poses exactly what apply() would have posed at the update.
    struct Pose {
        struct Track {
            const AnimationData* animation = nullptr;
            float time = 0;
            bool loop = false;
        };
        std::array<Track, kMaxTracks> tracks{};
        int count = 0;
        void apply(Skeleton& skeleton) const;
    };
    // False, leaving `out` as it was, when no track is playing.
    bool capturePose(Pose& out) const;

    void setListener(Listener l) { listener_ = std::move(l); }

private:
    struct Track {
        TrackEntry current;
        bool hasCurrent = false;
        std::array<TrackEntry, kMaxQueued> queue;
        int queued = 0;
        float switchAt = 0;  // current.time at which queue[0] takes over
    };
    void post(TrackEventType type, int track, const TrackEntry& e, int loops = 0);
    void endCurrent(int track);
    void computeSwitch(Track& t);
    void drain();

    std::array<Track, kMaxTracks> tracks_;
    Listener listener_;
    static constexpr int kMaxEvents = 32;
    std::array<TrackEvent, kMaxEvents> events_;
    int eventCount_ = 0;
    bool draining_ = false;
};

}  // namespace engine
