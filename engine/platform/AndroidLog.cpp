/*
 * Formats a printf-style line for the platform's log: Android's own takes the priority number and
 * tag directly, elsewhere the text is built here and goes to log() behind a letter.
 */
#include "engine/platform/AndroidLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/base/Log.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {
#ifndef __ANDROID__
namespace {
char letter(AndroidLogPriority priority) {
    switch (priority) {
        case AndroidLogPriority::Verbose: return 'V';
        case AndroidLogPriority::Debug: return 'D';
        case AndroidLogPriority::Info: return 'I';
        case AndroidLogPriority::Warn: return 'W';
        case AndroidLogPriority::Error: return 'E';
    }
    return '?';
}
}  // namespace
#endif

void androidLog(AndroidLogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
#ifdef __ANDROID__
    __android_log_vprint(static_cast<int>(priority), tag, format, args);
#else
    // Longer text is cut to 1023 characters plus the terminator.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    log("%c/%s: %s", letter(priority), tag, buffer);
#endif
    va_end(args);
}

}  // namespace engine
