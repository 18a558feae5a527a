// libFuzzer target for an emitter's embedded picture: the input is taken as the bytes base64
// gave (compressed or a PNG or TIFF as it is), and, when it is base64 itself, as the text an
// editor wrote. Whatever decodes is a texture; the cache is emptied after each run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/particle/EmbeddedTexture.h"
#include "engine/particle/ParticleConfig.h"
#include "engine/render/TextureCache.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    (void)engine::EmbeddedTexture::load("fuzz#textureImageData", bytes, &error);
    if (auto decoded = engine::decodeBase64(bytes, engine::ParticleConfig::kMaxBytes))
        (void)engine::EmbeddedTexture::load("fuzz#base64", *decoded, &error);
    engine::TextureCache::getInstance().removeAllTextures();
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
