#pragma once

namespace engine {

// The priorities of the Android log, with its numbers.
enum class AndroidLogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

// One line to the Android log under a tag. Off the phone the line goes to our own log as
// "D/tag: text" (the priority's letter first), where tests can read it.
void androidLog(AndroidLogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace engine
