/*
 * Turns an embedded picture into a cached texture: a known key returns at once, compressed bytes
 * are inflated under a size limit, and the result goes to the cache to be decoded.
 */
#include "engine/particle/EmbeddedTexture.h"

#include <optional>

#include "engine/base/Inflate.h"
#include "engine/render/TextureCache.h"

namespace engine {

Texture2D* EmbeddedTexture::load(const std::string& key, std::string_view data, std::string* error) {
    TextureCache& cache = TextureCache::getInstance();
    if (Texture2D* known = cache.getTextureForKey(key)) return known;
    std::optional<std::string> inflated;
    if (isCompressed(data)) {
        std::string why;
        inflated = inflateCompressed(data, kMaxInflatedBytes, &why);
        if (!inflated) {
            if (error) *error = why;
            return nullptr;
        }
        // From here data views inflated, which is declared outside this block to outlive it.
        data = *inflated;
    }
    return cache.addImageFromMemory(key, data, error);
}

}  // namespace engine
