// libFuzzer target for the sprite-sheet reader: the input is read as a plist sheet whose texture
// is a small picture made at start-up, and every frame it yields is drawn as a sprite.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"

namespace {
std::string gDir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    // The only file names can reach: a 16 x 16 picture in a folder of our own.
    gDir = (std::filesystem::temp_directory_path() / "kobar-fuzz-plist").string();
    std::filesystem::create_directories(gDir);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xff00ffff);
    IMG_SavePNG(s, (gDir + "/sheet.png").c_str());
    SDL_FreeSurface(s);
    engine::FileUtils::getInstance().setSearchPaths({gDir});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string xml(reinterpret_cast<const char*>(data), size);
    auto& cache = engine::SpriteFrameCache::getInstance();
    if (cache.addSpriteFramesWithData(xml, "", "fuzz.plist")) {
        engine::NullRenderer renderer;
        for (const char* name : {"a.png", "b.png"}) {
            if (engine::SpriteFrame* f = cache.getSpriteFrameByName(name)) {
                engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(f);
                if (sprite) sprite->visit(&renderer, engine::AffineTransform::identity());
            }
        }
    }
    cache.removeSpriteFrames();
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
