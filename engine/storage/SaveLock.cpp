#include "engine/storage/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

SaveLock::State SaveLock::take(const std::string& savePath) {
    const std::string path = lockPath(savePath);
    if (fd_ >= 0 && path == path_) return State::Held;
    release();
    problem_.clear();
    // The lock file stays once made: removing it would let a third process lock a new file while
    // the second still holds the old one.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // a lock needs no write access
    if (fd < 0) {
        problem_ = std::string("cannot open ") + path + " (" + std::strerror(errno) + ")";
        return State::Unavailable;
    }
    // flock, not fcntl: its lock belongs to this open file, so SQLite's own fcntl locks on the save
    // and its closing of files never touch it, and a second connection of this process sees it.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        ::close(fd);
        if (error == EWOULDBLOCK) return State::HeldElsewhere;
        problem_ = std::string("cannot lock ") + path + " (" + std::strerror(error) + ")";
        return State::Unavailable;
    }
    fd_ = fd;
    path_ = path;
    return State::Held;
}

void SaveLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the only descriptor of the open file lets the lock go
    fd_ = -1;
    path_.clear();
}

}  // namespace engine
