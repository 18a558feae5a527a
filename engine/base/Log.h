#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// The one log call: printf-style, one plain line per call (a trailing newline is added).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where lines go besides stderr. Tests install a capture; the headless driver may silence stderr.
using LogSink = std::function<void(const std::string& line)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);
void setLogToStderr(bool on);

// Gathers the log's lines into large writes to stderr instead of one write per line, for runs that
// log a great deal and that nobody watches line by line (headless tools). Lines still come out
// whole and in order, each write ending with a whole line; they are written when the buffer fills,
// at flushLog(), at exit, and when the process is ended by a signal that can be caught (a crash,
// an abort, SIGTERM, SIGINT, SIGHUP). Nothing can save them from SIGKILL. Whoever writes to stderr
// or stdout besides the log calls flushLog() first, to keep the order. Does nothing when stderr is a
// terminal.
void bufferLogOutput();
void flushLog();

// Collects every line logged while it is alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& line) const;  // an exact line
    bool containsSubstring(const std::string& s) const;
    int count(const std::string& line) const;
    void clear() { lines_.clear(); }

private:
    int id_;
    std::vector<std::string> lines_;
};

}  // namespace engine
