#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// Lines of text to and from another process over a descriptor this one was started with (a
// socket or a pipe its parent holds the other end of): a question sent, its answer awaited.
// Where the platform has no such descriptors, every call fails.
class LineChannel {
public:
    explicit LineChannel(int fd) : fd_(fd) {}

    // Writes the line and its newline whole; false when the other end is gone.
    bool send(const std::string& line);
    // Waits for the next line (without its newline); nothing when the other end has closed, the
    // read fails, or the line runs past `maxBytes`.
    std::optional<std::string> receive(std::size_t maxBytes = 4096);

private:
    int fd_;
    std::string pending_;  // read past the last line handed out
};

}  // namespace engine
