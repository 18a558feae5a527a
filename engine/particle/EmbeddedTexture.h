#pragma once

#include <string>
#include <string_view>

namespace engine {

class Texture2D;

// An emitter's embedded picture ("textureImageData" once base64 is undone): gzip- or
// zlib-compressed, or a PNG or TIFF as it is. Decoded once into the texture cache under `key`;
// null and a reason in *error when it cannot be.
struct EmbeddedTexture {
    // A picture inflates to no more than this (a 2048 x 2048 TIFF without compression).
    static constexpr std::size_t kMaxInflatedBytes = 16u << 20;

    static Texture2D* load(const std::string& key, std::string_view data, std::string* error);
    // The cache key of a plist's embedded picture: one texture per file, however many systems run it.
    static std::string keyFor(const std::string& plistFile) { return plistFile + "#textureImageData"; }
};

}  // namespace engine
