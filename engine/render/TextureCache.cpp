#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (Texture2D* known = getTextureForKey(name)) return known;
    SDL_RWops* file = FileUtils::getInstance().openResource(name);
    if (!file) {
        log("engine: image not found: %s", name.c_str());
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load_RW(file, 1);
    if (!surface) {
        log("engine: cannot decode image %s: %s", name.c_str(), IMG_GetError());
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithSurface(surface, name);
    if (!texture) return nullptr;
    textures_[name] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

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

void TextureCache::removeAllTextures() {
    textures_.clear();
}

void TextureCache::dropGpuCopies() {
    Texture2D::dropSdlTextures(nullptr);
}

}  // namespace engine
