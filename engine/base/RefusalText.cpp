/*
 * Builds parts of refusal messages: a preview of at most eight leading bytes, and a line number
 * counted from newlines.
 */
#include "engine/base/RefusalText.h"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string describeLeadingBytes(std::string_view bytes) {
    if (bytes.empty()) return "nothing";
    const std::string_view head = bytes.substr(0, 8);
    bool printable = true;
    // Bytes from 0x80 up fail either way: negative where char is signed, above 0x7e where it is
    // not.
    for (char c : head)
        if (c < 0x20 || c > 0x7e) printable = false;
    if (printable) return "\"" + std::string(head) + "\"";
    std::string hex;
    for (char c : head) {
        char b[4];
        // Without the cast a signed 0x89 would print as ffffff89.
        std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(c));
        hex += (hex.empty() ? "" : " ") + std::string(b);
    }
    return "bytes " + hex;
}

int lineAtOffset(std::string_view text, std::ptrdiff_t offset) {
    const std::size_t end =
        std::min(text.size(), static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

}  // namespace engine
