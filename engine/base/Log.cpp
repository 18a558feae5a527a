#include "engine/base/Log.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;
    std::map<int, LogSink> sinks;
    int nextId = 1;
    bool toStderr = true;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void log(const char* format, ...) {
    // Lines are formatted on the stack; a string is only made for the sinks (tests), so a game
    // that logs in its frame step allocates nothing for it.
    char stackBuf[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, format, args);
    va_end(args);

    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (n >= 0 && static_cast<size_t>(n) < sizeof stackBuf) {
        size_t len = static_cast<size_t>(n);
        while (len > 0 && stackBuf[len - 1] == '\n') --len;
        va_end(copy);
        if (s.toStderr) std::fprintf(stderr, "%.*s\n", static_cast<int>(len), stackBuf);
        if (s.sinks.empty()) return;
        std::string line(stackBuf, len);
        for (auto& [id, sink] : s.sinks) sink(line);
        return;
    }
    std::string line;
    if (n < 0) {
        line = format;
    } else {
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, copy);
        line.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    if (s.toStderr) std::fprintf(stderr, "%s\n", line.c_str());
    for (auto& [id, sink] : s.sinks) sink(line);
}

int addLogSink(LogSink sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void removeLogSink(int id) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sinks.erase(id);
}

void setLogToStderr(bool on) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.toStderr = on;
}

namespace {
// Flushes what is buffered, then lets the signal do what it would have done. stdio's lock is
// recursive, so a crash inside a log call on this thread does not wait for itself.
void flushAndRaise(int sig) {
    std::fflush(stderr);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
}  // namespace

void bufferLogOutput() {
    if (isatty(STDERR_FILENO)) return;
    static char buffer[64 * 1024];
    std::fflush(stderr);
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action {};
        if (sigaction(sig, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) continue;
        std::signal(sig, flushAndRaise);
    }
}

void flushLog() {
    std::fflush(stderr);
}

LogCapture::LogCapture() : id_(addLogSink([this](const std::string& l) { lines_.push_back(l); })) {}
LogCapture::~LogCapture() {
    removeLogSink(id_);
}

bool LogCapture::contains(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}
bool LogCapture::containsSubstring(const std::string& s) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(s) != std::string::npos; });
}
int LogCapture::count(const std::string& line) const {
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace engine
