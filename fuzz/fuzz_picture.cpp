// libFuzzer target for the decoding of a resource picture, as the game does it: the input is a
// picture file in the resources, loaded as a texture (its header checked, its size read) and then
// decoded for a renderer. A picture that decodes has the size its header gave. Pictures the
// checks let through reach SDL_image, libpng and libjpeg: a slow one shows as a slow unit.
#include <SDL.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace {
std::string gFolder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    char folder[] = "/tmp/kobar-fuzz-picture-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    gFolder = folder;
    // The folder goes with the run.
    std::atexit([] { std::filesystem::remove_all(gFolder); });
    engine::FileUtils::getInstance().setSearchPaths({gFolder});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = gFolder + "/picture.png";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (engine::Texture2D* t = engine::TextureCache::getInstance().addImage("picture.png")) {
        const int w = static_cast<int>(t->getContentSize().width),
                  h = static_cast<int>(t->getContentSize().height);
        if (SDL_Surface* pixels = t->getSurface()) {
            if (pixels->w != w || pixels->h != h) __builtin_trap();
        }
    }
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
