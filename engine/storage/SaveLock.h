#pragma once

#include <string>

namespace engine {

// Keeps a save for one process at a time: an advisory lock on "<save>.lock" beside it, which a
// second copy of the game sees at once. The system lets it go when the process ends, however it
// ends, so a crashed game never leaves the save locked.
class SaveLock {
public:
    enum class State {
        Held,           // ours until release()
        HeldElsewhere,  // another process (or another connection of this one) has it
        Unavailable,    // no lock can be made here (a read-only folder, no locks on this system)
    };

    SaveLock() = default;
    ~SaveLock() { release(); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Takes the lock of the save at `savePath` without waiting; a lock held on another save is
    // let go first. Taking the one already held answers Held.
    State take(const std::string& savePath);
    void release();
    bool held() const { return fd_ >= 0; }
    // Why the last take() answered Unavailable, for the log.
    const std::string& problem() const { return problem_; }

    static std::string lockPath(const std::string& savePath) { return savePath + ".lock"; }

private:
    int fd_ = -1;
    std::string path_;
    std::string problem_;
};

}  // namespace engine
