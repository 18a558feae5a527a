// libFuzzer target for the sprite-sheet reader: the input is read as a plist sheet whose texture
// is a small picture made at start-up, and every frame it yields is drawn as a sprite.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SheetPicture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteFrameCache.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    fuzz::searchOnlyASheetPicture("kobar-fuzz-plist");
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
