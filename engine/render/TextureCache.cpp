/*
 * Keeps a shared texture per key, each held by a RefPtr in textures_, so it stays alive while it
 * is in the map even when no node uses it. Both ways of loading an image look the key up first and
 * return the texture already held. A file enters with just its size read, while a picture from
 * memory is checked, decoded and then entered. A failed load stores nothing, so a later call with
 * the same key tries again.
 */
#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <limits>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RefusalText.h"
#include "engine/render/EncodedImage.h"
#include "engine/render/ImageHeader.h"
#include "engine/render/ImageLibrary.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (Texture2D* known = getTextureForKey(name)) return known;
    // Only the size is read here; the pixels wait for the first renderer that draws them.
    Texture2D* texture = Texture2D::createWithFile(name);
    if (!texture) return nullptr;
    textures_[name] = texture;
    return texture;
}

Texture2D* TextureCache::addImageFromMemory(const std::string& key, std::string_view bytes,
                                            std::string* error) {
    if (Texture2D* known = getTextureForKey(key)) return known;
    auto fail = [&](const std::string& why) -> Texture2D* {
        if (error) *error = why;
        return nullptr;
    };
    // The SDL stream below takes its length as an int, so a larger size has to be turned away
    // before that cast.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return fail("more bytes than an image may have");
    // A PNG has its structure checked as a file's is; a TIFF has its size read.
    std::optional<EncodedImage> image;
    // substr clips to the bytes there are, so input shorter than the signature compares unequal.
    const bool png = bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n";
    if (png) {
        const ImageHeader header = readImageHeader(bytes);
        if (header.refused()) return fail("refused before decoding: " + header.problem);
        image = EncodedImage{"PNG", header.width, header.height};
    } else {
        image = EncodedImage::inspect(bytes);
    }
    if (!image) return fail("neither a PNG nor a TIFF (starts with " + describeLeadingBytes(bytes) + ")");
    // A 4096x4096 picture passes and takes 64 MiB as RGBA32; 4097x1 is refused.
    if (image->width > kMaxMemoryImageSide || image->height > kMaxMemoryImageSide)
        return fail(std::string(image->format) + " of " + std::to_string(image->width) + "x" +
                    std::to_string(image->height) + ", larger than " + std::to_string(kMaxMemoryImageSide) +
                    " a side");
    // The stream reads the caller's bytes in place, so they must stay valid until decoding is
    // done.
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = in ? loadImage(in) : nullptr;
    if (!surface) return fail(std::string("cannot decode the ") + image->format + ": " + SDL_GetError());
    // The side limit was judged by the header, so it proves nothing about a picture that decodes
    // to another size. The surface still belongs to this function here and has to be freed.
    if (surface->w != image->width || surface->h != image->height) {
        SDL_FreeSurface(surface);
        return fail(std::string("the ") + image->format + " decodes to another size than its header gives");
    }
    Texture2D* texture = Texture2D::createWithSurface(surface, key);
    if (!texture) return fail("cannot make a texture of it");
    textures_[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

// An entry already under this name is replaced, which gives up the cache's reference to the old
// texture.
void TextureCache::addTexture(const std::string& name, Texture2D* texture) {
    if (!texture) return;
    textures_[name] = texture;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Only the cache's own reference left: nothing on screen or in a frame uses it.
        if (it->second->getReferenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

// Textures referenced elsewhere live on, but the next request for such a name makes a second
// texture.
void TextureCache::removeAllTextures() {
    textures_.clear();
}

void TextureCache::dropGpuCopies() {
    Texture2D::dropSdlTextures(nullptr);
}

}  // namespace engine
