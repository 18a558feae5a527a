#pragma once

// The only file a fuzzed sheet can name: a 16 x 16 picture, "sheet.png", in a folder of the
// target's own, which becomes the only search path.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "engine/base/FileUtils.h"

namespace fuzz {

inline void searchOnlyASheetPicture(const std::string& folder) {
    const std::string dir = (std::filesystem::temp_directory_path() / folder).string();
    std::filesystem::create_directories(dir);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xff00ffff);
    IMG_SavePNG(s, (dir + "/sheet.png").c_str());
    SDL_FreeSurface(s);
    engine::FileUtils::getInstance().setSearchPaths({dir});
}

}  // namespace fuzz
