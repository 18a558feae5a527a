// libFuzzer target for the binary-plist reader: an input without the "bplist00" header gets one;
// what reads is then taken as an emitter and as a sprite sheet (whose texture is a small picture
// made at start-up), as the game would take a converted file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SheetPicture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/particle/ParticleConfig.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    fuzz::searchOnlyASheetPicture("kobar-fuzz-bplist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.compare(0, 8, "bplist00") != 0) bytes.insert(0, "bplist00");
    std::string error;
    if (!engine::Plist::parse(bytes, &error)) return 0;
    (void)engine::ParticleConfig::parse(bytes, &error);
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    cache.addSpriteFramesWithData(bytes, "", "fuzz.plist");
    cache.removeSpriteFrames();
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
