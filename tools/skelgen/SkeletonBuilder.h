#pragma once

#include <string>

#include "Rig.h"

namespace skelgen {

// Turns one rig and its drawing into NAME.png (the atlas page), NAME.atlas and NAME.json in
// `outDir`, then reads both text files back with the game's own readers.
bool buildSkeleton(const Rig& rig, const std::string& outDir, std::string& error);

}  // namespace skelgen
