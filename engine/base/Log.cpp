#include "engine/base/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace engine {
namespace {
// Whole lines gathered for stderr (bufferLogOutput): written when the next would not fit, so a
// write never ends inside a line, and another writer's line (stdout on the same file) falls
// between two of ours, never into one.
constexpr std::size_t kBufferBytes = 64 * 1024;

struct LogState {
    std::mutex mutex;
    std::map<int, LogSink> sinks;
    int nextId = 1;
    bool toStderr = true;
    bool buffered = false;
    char buffer[kBufferBytes];
    std::size_t used = 0;
};
LogState& state() {
    static LogState s;
    return s;
}

// write(2) to the end, as a signal handler may (no stdio, no lock).
void writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void flushLocked(LogState& s) {
    writeAll(s.buffer, s.used);
    s.used = 0;
}

// One line to stderr, newline added, under the lock.
void emit(LogState& s, const char* text, std::size_t len) {
    if (!s.buffered) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(len), text);
        return;
    }
    if (s.used + len + 1 > kBufferBytes) flushLocked(s);
    if (len + 1 > kBufferBytes) {
        writeAll(text, len);
        writeAll("\n", 1);
        return;
    }
    std::memcpy(s.buffer + s.used, text, len);
    s.buffer[s.used + len] = '\n';
    s.used += len + 1;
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
        if (s.toStderr) emit(s, stackBuf, len);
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
    if (s.toStderr) emit(s, line.data(), line.size());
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
constexpr int kCaughtSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP};
// What each signal did before (a sanitizer's report, a debugger's handler), done after the flush.
struct sigaction before[sizeof kCaughtSignals / sizeof kCaughtSignals[0]];

// Writes what is gathered, then lets the signal do what it would have done. Best effort: the lock
// is not taken (the crash may be inside a log call), and write(2) is safe in a handler.
void flushAndRaise(int sig, siginfo_t* info, void* context) {
    LogState& s = state();
    writeAll(s.buffer, s.used);
    s.used = 0;
    for (std::size_t i = 0; i < sizeof kCaughtSignals / sizeof kCaughtSignals[0]; ++i) {
        if (kCaughtSignals[i] != sig) continue;
        const struct sigaction& old = before[i];
        if (old.sa_flags & SA_SIGINFO) {
            old.sa_sigaction(sig, info, context);
            return;
        }
        if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
            old.sa_handler(sig);
            return;
        }
        if (old.sa_handler == SIG_IGN) return;
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
}  // namespace

void bufferLogOutput() {
    if (isatty(STDERR_FILENO)) return;
    {
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.buffered) return;
        std::fflush(stderr);
        s.buffered = true;
    }
    std::atexit(flushLog);
    for (std::size_t i = 0; i < sizeof kCaughtSignals / sizeof kCaughtSignals[0]; ++i) {
        struct sigaction action {};
        if (sigaction(kCaughtSignals[i], nullptr, &before[i]) != 0) continue;
        // A signal the process was told to ignore (a background job's SIGINT) stays ignored.
        if (!(before[i].sa_flags & SA_SIGINFO) && before[i].sa_handler == SIG_IGN) continue;
        action.sa_sigaction = flushAndRaise;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kCaughtSignals[i], &action, nullptr);
    }
}

void flushLog() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    flushLocked(s);
}

LogCapture::LogCapture() : id_(addLogSink([this](const std::string& l) { lines_.push_back(l); })) {}
LogCapture::~LogCapture() {
    // Waits for the mutex, so a line being delivered on another thread is finished before lines_
    // is destroyed.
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
