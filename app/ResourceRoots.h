#pragma once

#include <string>
#include <vector>

// Where the game's resources are, found once at launch: the first of the folders below that holds
// them. On the desktop that is, from the game's own folder, `resources/` beside it (the build tree)
// or `../share/kobar/` (an installed game, wherever its prefix was), then the folder named by
// KOBAR_RESOURCES. A KOBAR_RESOURCES that names no folder is said in the log and set aside; one
// that is not needed (the game's own were found first) is said too. A phone reads its resources
// from its package: there the file layer's own root is the one.
struct ResourceRoots {
    std::vector<std::string> roots;  // for FileUtils::setSearchPaths; empty when none was found
    std::string error;               // then one line saying where it looked
};

ResourceRoots findResourceRoots();
// The same for a game whose program lives in `programDir` (with a trailing slash, as
// SDL_GetBasePath gives it), with KOBAR_RESOURCES's value given (null: not set).
ResourceRoots findResourceRoots(const std::string& programDir, const char* fromEnvironment);

// A file every copy of the resources holds: a folder without it is not the game's resources.
inline constexpr const char* kResourceMarker = "config.json";
