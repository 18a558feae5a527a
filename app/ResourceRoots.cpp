#include "app/ResourceRoots.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"

namespace fs = std::filesystem;

namespace {
// A longer value is no path a system opens.
constexpr std::size_t kMaxPath = 4096;

// The value as the log shows it: quoted, bytes that are not printable as \xNN, long ones cut.
std::string shown(const std::string& value) {
    std::string out = "\"";
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (out.size() > 160) return out + "...\" (" + std::to_string(value.size()) + " bytes)";
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out + "\"";
}
}  // namespace

std::vector<std::string> resourceRoots() {
    return resourceRoots(std::getenv("KOBAR_RESOURCES"));
}

std::vector<std::string> resourceRoots(const char* fromEnvironment) {
    if (fromEnvironment) {
        const std::string dir = fromEnvironment;
        std::error_code ec;
        if (!dir.empty() && dir.size() <= kMaxPath && fs::is_directory(dir, ec)) return {dir};
        engine::log(
            "game: KOBAR_RESOURCES names no folder (%s); the resources are looked for where the "
            "game is installed",
            dir.empty() ? "it is empty" : shown(dir).c_str());
    }
    std::vector<std::string> roots;
    if (char* base = SDL_GetBasePath()) {
        roots.push_back(std::string(base) + "resources");
        SDL_free(base);
    }
#ifdef KOBAR_DEFAULT_RESOURCE_DIR
    roots.emplace_back(KOBAR_DEFAULT_RESOURCE_DIR);
#endif
    if (roots.empty()) roots.emplace_back();
    return roots;
}
