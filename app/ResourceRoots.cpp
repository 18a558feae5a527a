#include "app/ResourceRoots.h"

#include <SDL.h>

#include <cstdlib>

#ifndef KOBAR_RESOURCES_FROM_PROGRAM
#define KOBAR_RESOURCES_FROM_PROGRAM "../share/kobar/"
#endif

std::vector<std::string> resourceCandidates(const std::string& programDir, const char* fromEnvironment) {
    std::vector<std::string> out;
    if (!programDir.empty()) {
        out.push_back(programDir + "resources/");
        out.push_back(programDir + KOBAR_RESOURCES_FROM_PROGRAM);
    }
    if (fromEnvironment && *fromEnvironment) {
        std::string dir = fromEnvironment;
        if (dir.back() != '/') dir += '/';
        out.push_back(dir);
    }
    return out;
}

ResourceRoots findResourceRoots() {
    ResourceRoots found;
#if defined(__ANDROID__)
    found.roots = {""};  // the APK's assets
#else
    std::string programDir;
    if (char* base = SDL_GetBasePath()) {
        programDir = base;
        SDL_free(base);
    }
    const char* env = std::getenv("KOBAR_RESOURCES");
    const std::vector<std::string> candidates = resourceCandidates(programDir, env);
    for (const std::string& dir : candidates) {
        // Read through SDL_RWops, as every resource is.
        if (SDL_RWops* marker = SDL_RWFromFile((dir + kResourceMarker).c_str(), "rb")) {
            SDL_RWclose(marker);
            found.roots = {dir};
            return found;
        }
    }
    found.error =
        "cannot find the game's resources (a folder holding " + std::string(kResourceMarker) + "); looked in";
    for (const std::string& dir : candidates) found.error += " " + dir;
    if (candidates.empty()) found.error += " nowhere: the game's own folder is unknown";
    if (!env || !*env) found.error += "; KOBAR_RESOURCES may name the folder";
#endif
    return found;
}
