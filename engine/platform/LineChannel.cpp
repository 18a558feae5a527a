/*
 * Moves newline-ended text over one descriptor. send() loops until the whole line is written;
 * receive() reads blocks into pending_ and cuts lines off its front, so bytes read early wait
 * there for the next call.
 */
#include "engine/platform/LineChannel.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#define KOBAR_HAS_DESCRIPTORS 1
#endif

namespace engine {

#ifdef KOBAR_HAS_DESCRIPTORS

bool LineChannel::send(const std::string& line) {
    const std::string whole = line + "\n";
    std::size_t done = 0;
    while (done < whole.size()) {
        // A socket whose other end is gone answers with an error, not a signal that ends the game.
        ssize_t n = ::send(fd_, whole.data() + done, whole.size() - done, MSG_NOSIGNAL);
        // ::send() works only on sockets; a pipe answers ENOTSOCK, and the same remaining bytes
        // then go through write().
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd_, whole.data() + done, whole.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> LineChannel::receive(std::size_t maxBytes) {
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            // Only the line and its newline go: if one read brings "a\nb\n", this call returns "a"
            // and the next returns "b" without reading.
            pending_.erase(0, end + 1);
            return line;
        }
        if (pending_.size() > maxBytes) return std::nullopt;
        char buf[512];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

#else

bool LineChannel::send(const std::string&) {
    return false;
}

std::optional<std::string> LineChannel::receive(std::size_t) {
    return std::nullopt;
}

#endif

}  // namespace engine
