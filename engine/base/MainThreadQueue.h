#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work posted from other threads (HTTP completions, bridge callbacks) to run on the main thread,
// once per frame, in the order it was posted.
class MainThreadQueue {
public:
    static MainThreadQueue& getInstance();
    void post(std::function<void()> task);
    // Runs what was queued before the call; tasks posted while running wait for the next frame.
    void runPending();
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace engine
