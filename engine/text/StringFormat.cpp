/*
 * Formats printf-style arguments into a string, using a stack buffer for short results and a
 * second, exactly sized pass for longer ones.
 */
#include "engine/text/StringFormat.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

std::string formatString(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    std::string out;
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buf) {
        out.assign(buf, static_cast<std::size_t>(n));
    } else if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, copy);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(copy);
    return out;
}

}  // namespace engine
