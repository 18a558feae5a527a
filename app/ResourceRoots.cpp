/*
 * Builds an ordered list of candidate folders and keeps the first in which the marker file opens.
 * The overload without arguments collects the program's folder and the environment value, then
 * hands both to the other overload, which makes the choice from its arguments alone. When no
 * candidate passes, `roots` stays empty and `error` lists the folders tried.
 */
#include "app/ResourceRoots.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"

#ifndef KOBAR_RESOURCES_FROM_PROGRAM
// Joined directly to the program's folder, and the marker's name is joined directly to that, so an
// overriding value must be relative and end in a slash.
#define KOBAR_RESOURCES_FROM_PROGRAM "../share/kobar/"
#endif

namespace fs = std::filesystem;

namespace {
// A longer value is no path a system opens.
constexpr std::size_t kMaxPath = 4096;

// The value as the log shows it: quoted, bytes that are not printable as \xNN, long ones cut.
std::string shown(const std::string& value) {
    std::string out = "\"";
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Measures the escaped text, not the input, so a cut value may run a few characters past
        // 160; the byte count is that of the whole value.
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

// Whether the folder holds the game's resources, read through SDL_RWops as every resource is.
bool holdsResources(const std::string& dir) {
    SDL_RWops* marker = SDL_RWFromFile((dir + kResourceMarker).c_str(), "rb");
    if (!marker) return false;
    SDL_RWclose(marker);
    return true;
}
}  // namespace

ResourceRoots findResourceRoots() {
#if defined(__ANDROID__)
    return ResourceRoots{{""}, {}};  // the APK's assets
#else
    std::string programDir;
    // SDL may return null here; `programDir` then stays empty and only KOBAR_RESOURCES can supply
    // a candidate.
    if (char* base = SDL_GetBasePath()) {
        programDir = base;
        SDL_free(base);
    }
    return findResourceRoots(programDir, std::getenv("KOBAR_RESOURCES"));
#endif
}

ResourceRoots findResourceRoots(const std::string& programDir, const char* fromEnvironment) {
    std::vector<std::string> candidates;
    if (!programDir.empty()) {
        candidates.push_back(programDir + "resources/");
        candidates.push_back(programDir + KOBAR_RESOURCES_FROM_PROGRAM);
    }
    // Either 0 or 2. A list longer than this later on means the environment's folder was accepted,
    // and that it is the last entry.
    const std::size_t own = candidates.size();
    if (fromEnvironment) {
        std::string dir = fromEnvironment;
        std::error_code ec;
        if (!dir.empty() && dir.size() <= kMaxPath && fs::is_directory(dir, ec)) {
            if (dir.back() != '/') dir += '/';
            candidates.push_back(dir);
        } else {
            engine::log("game: KOBAR_RESOURCES names no folder (%s); it is set aside",
                        dir.empty() ? "it is empty" : shown(dir).c_str());
        }
    }
    ResourceRoots found;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!holdsResources(candidates[i])) continue;
        if (i < own && candidates.size() > own)
            engine::log("game: KOBAR_RESOURCES (%s) is not used: the resources beside the game come first",
                        shown(candidates.back()).c_str());
        found.roots = {candidates[i]};
        return found;
    }
    found.error =
        "cannot find the game's resources (a folder holding " + std::string(kResourceMarker) + "); looked in";
    for (const std::string& dir : candidates)
        found.error += " " + shown(dir).substr(1, shown(dir).size() - 2);
    if (candidates.empty()) found.error += " nowhere: the game's own folder is unknown";
    // Equal sizes mean the variable was unset or set aside, so the hint is left out when its
    // folder was already searched.
    if (candidates.size() == own) found.error += "; KOBAR_RESOURCES may name the folder";
    return found;
}
