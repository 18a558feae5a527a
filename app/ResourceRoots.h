#pragma once

#include <optional>
#include <string>
#include <vector>

// Where the game's resources are, found once at launch: the first of the folders below that holds
// them. On the desktop that is, from the game's own folder, `resources/` beside it (the build tree)
// or `../share/kobar/` (an installed game, wherever its prefix was), then the folder named by
// KOBAR_RESOURCES. A phone reads them from its package: there the file layer's own root is the one.
struct ResourceRoots {
    std::vector<std::string> roots;  // for FileUtils::setSearchPaths; empty when none was found
    std::string error;               // then one line saying where it looked
};

ResourceRoots findResourceRoots();

// The folders looked in, in order, for a game whose program lives in `programDir` (with a trailing
// slash, as SDL_GetBasePath gives it); `fromEnvironment` is KOBAR_RESOURCES, or null.
std::vector<std::string> resourceCandidates(const std::string& programDir, const char* fromEnvironment);

// A file every copy of the resources holds: a folder without it is not the game's resources.
inline constexpr const char* kResourceMarker = "config.json";
