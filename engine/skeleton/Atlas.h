#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

namespace engine {

// One image of a text atlas. The texture is null when the atlas was read without textures
// (tests, tools) or the image could not be loaded.
struct AtlasPage {
    std::string name;  // file name as written in the atlas
    int width = 0, height = 0;
    RefPtr<Texture2D> texture;
};

// One packed picture. `x, y` is the top-left corner in page pixels; `width, height` is the size
// of the packed picture before rotation (a rotated region covers height x width pixels of the
// page, turned 90 degrees clockwise). `originalWidth/Height` is the untrimmed size and
// `offsetX/Y` the trimmed picture's bottom-left corner inside it.
struct AtlasRegion {
    std::string name;
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int originalWidth = 0, originalHeight = 0;
    int offsetX = 0, offsetY = 0;
    bool rotate = false;
    int index = -1;
    // Texture coordinates of the packed rectangle on its page, 0..1, v down.
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

// The plain-text atlas: a page line (the image file), the page's properties, then region blocks.
// Read with `createFromText`; pages and regions are kept in file order.
class Atlas : public Ref {
public:
    static constexpr std::size_t kMaxBytes = 1u << 20;
    static constexpr std::size_t kMaxPages = 16;
    static constexpr std::size_t kMaxRegions = 4096;
    static constexpr int kMaxPageSide = 8192;

    // Reads an atlas file through FileUtils and loads its page images (from the atlas's folder)
    // through the TextureCache. Null and a log line on any fault.
    static Atlas* createFromFile(const std::string& path);
    // Parses atlas text. Page images are looked up as `directory + page name` when loadTextures
    // is set. `sourceName` only names the input in log lines.
    static Atlas* createFromText(std::string_view text, const std::string& directory, bool loadTextures,
                                 const std::string& sourceName);

    const std::vector<AtlasPage>& getPages() const { return pages_; }
    const std::vector<AtlasRegion>& getRegions() const { return regions_; }
    const AtlasRegion* findRegion(const std::string& name) const;
    Texture2D* textureOf(const AtlasRegion& region) const;

    bool init() { return true; }

private:
    bool parse(std::string_view text, const std::string& sourceName);
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
    std::unordered_map<std::string, std::size_t> regionIndex_;
};

}  // namespace engine
