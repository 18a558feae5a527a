#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

// Per-target timers and per-frame updates. One frame: the update entries in the order they were
// registered, then the timers in the order they were registered. Changes made by a callback (new
// or removed entries) take effect at once for removals and from the next frame for additions.
class Scheduler {
public:
    using Callback = std::function<void(float)>;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // interval 0 = every frame; repeat = extra runs after the first; delay before the first run.
    void schedule(Callback cb, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    void scheduleUpdate(Callback cb, void* target, bool paused);
    void unscheduleUpdate(void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);

    void update(float dt);
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    // Room for this many timers and per-frame updates at once, so that scheduling during play
    // (with keys short enough to be kept inline) allocates nothing.
    void reserve(std::size_t timers, std::size_t updates);

private:
    struct Timer {
        Callback cb;
        void* target;
        std::string key;
        double interval;
        double delay;
        double elapsed = 0;
        unsigned repeat;
        unsigned timesRun = 0;
        bool useDelay;
        bool removed = false;
        bool paused = false;
        std::uint64_t serial;
    };
    struct UpdateEntry {
        Callback cb;
        void* target;
        bool removed = false;
        bool paused = false;
    };
    Timer* findTimer(const std::string& key, const void* target);

    std::vector<UpdateEntry> updates_;
    std::vector<Timer> timers_;
    std::vector<UpdateEntry> pendingUpdates_;
    std::vector<Timer> pendingTimers_;
    std::vector<void*> pausedTargets_;
    bool updating_ = false;
    std::size_t reserveUpdates_ = 0;  // asked for while the loop ran
    float timeScale_ = 1.0f;
    std::uint64_t serial_ = 0;
};

}  // namespace engine
