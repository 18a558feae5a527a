/*
 * Loads bitmap fonts by file name and shares them through a process-wide cache. get reads the
 * file, has BMFontData::parse turn it into metrics, looks for a texture for each page and stores
 * the finished font. Names that fail are remembered too, so both results hold until purgeCache.
 */
#include "engine/text/BitmapFont.h"

#include <set>
#include <unordered_map>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {
struct FontCache {
    std::unordered_map<std::string, RefPtr<BitmapFont>> fonts;
    std::set<std::string> failed;  // logged once, not retried on every label
};
FontCache& cache() {
    // Built on the first call, so start-up order does not matter.
    static FontCache c;
    return c;
}
}  // namespace

BitmapFont* BitmapFont::get(const std::string& fntFile) {
    FontCache& c = cache();
    if (auto it = c.fonts.find(fntFile); it != c.fonts.end()) return it->second.get();
    if (c.failed.count(fntFile)) return nullptr;

    auto bytes = FileUtils::getInstance().getContents(fntFile, BMFontData::kMaxBytes);
    if (!bytes) {
        log("engine: cannot open font %s", fntFile.c_str());
        c.failed.insert(fntFile);
        return nullptr;
    }
    std::string error;
    auto data = BMFontData::parse(*bytes, &error);
    if (!data) {
        log("engine: cannot read font %s: %s", fntFile.c_str(), error.c_str());
        c.failed.insert(fntFile);
        return nullptr;
    }
    if (data->packed || data->usesSingleChannels())
        log("engine: font %s keeps glyphs in single page channels; drawn as a plain font", fntFile.c_str());
    std::vector<RefPtr<Texture2D>> pages;
    const std::string dir = directoryOf(fntFile);
    for (const std::string& page : data->pages) {
        // Beside the font first, then by its own name through the search paths.
        Texture2D* tex = nullptr;
        TextureCache& textures = TextureCache::getInstance();
        // The !tex test lets the first name that works win. addImage is called only for a name
        // already cached or present as a file.
        for (const std::string& name : {dir + page, page})
            if (!tex && (textures.getTextureForKey(name) || FileUtils::getInstance().isFileExist(name)))
                tex = textures.addImage(name);
        if (!tex) log("engine: font %s has no page image %s", fntFile.c_str(), page.c_str());
        // A missing page is stored as null to keep each index equal to its page id, which glyphs
        // refer to.
        pages.emplace_back(tex);
    }
    BitmapFont* font = createWithData(std::move(*data), std::move(pages));
    if (font) c.fonts[fntFile] = font;
    return font;
}

BitmapFont* BitmapFont::createWithData(BMFontData data, std::vector<RefPtr<Texture2D>> pages) {
    return createRef<BitmapFont>(std::move(data), std::move(pages));
}

void BitmapFont::purgeCache() {
    // Labels hold their own RefPtr, so a font in use survives this; the next get loads a new one.
    cache().fonts.clear();
    cache().failed.clear();
}

bool BitmapFont::init(BMFontData data, std::vector<RefPtr<Texture2D>> pages) {
    data_ = std::move(data);
    pages_ = std::move(pages);
    // Makes one slot per named page: missing textures become null and surplus ones are dropped, so
    // getPage covers every page id.
    pages_.resize(data_.pages.size());
    return true;
}

Texture2D* BitmapFont::getPage(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= pages_.size()) return nullptr;
    return pages_[static_cast<std::size_t>(index)].get();
}

}  // namespace engine
