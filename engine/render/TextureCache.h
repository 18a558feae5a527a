#pragma once

#include <string>
#include <string_view>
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
    // A picture held in memory (one embedded in another file), decoded once and cached under
    // `key`, a name no file has ("fx/fire.plist#textureImageData"). PNG or TIFF, at most
    // kMaxMemoryImageSide a side, checked from the header before decoding. Null and a reason in
    // *error otherwise.
    static constexpr int kMaxMemoryImageSide = 4096;
    Texture2D* addImageFromMemory(const std::string& key, std::string_view bytes, std::string* error);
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
