/*
 * Finds the folder for the player's save: one function only works out its path on desktop Linux,
 * the other settles the folder for a run.
 */
#include "app/DataFolder.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

std::string userDataFolder() {
#if defined(__linux__) && !defined(__ANDROID__)
    // SDL's own rule on Linux, read without calling it: SDL_GetPrefPath makes the folder.
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"))
        base = xdg;
    else if (const char* home = std::getenv("HOME"))
        base = std::string(home) + "/.local/share";
    else
        return {};
    return base + "/" + kPrefOrganisation + "/" + kPrefApplication + "/";
#else
    return {};
#endif
}

std::string openDataFolder(const std::string& asked) {
    if (!asked.empty()) {
        // With the error code create_directories does not throw; a folder that could not be made
        // shows when the save is opened in it.
        std::error_code ec;
        std::filesystem::create_directories(asked, ec);
        return asked;
    }
    if (char* pref = SDL_GetPrefPath(kPrefOrganisation, kPrefApplication)) {
        std::string p = pref;
        SDL_free(pref);
        return p;
    }
    return ".";
}
