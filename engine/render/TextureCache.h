#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Images loaded once by name (through FileUtils search paths) and shared.
class TextureCache {
public:
    static TextureCache& getInstance();
    // Null and a log line when the file is missing or cannot be decoded.
    Texture2D* addImage(const std::string& name);
    Texture2D* getTextureForKey(const std::string& name) const;
    void addTexture(const std::string& name, Texture2D* texture);
    void removeUnusedTextures();
    void removeAllTextures();
    // After a render-device reset every GPU copy is stale.
    void dropGpuCopies();

private:
    std::unordered_map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace engine
