#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"
#include "engine/text/BMFontData.h"

namespace engine {

// A loaded bitmap font: its metrics and its page textures. Fonts are shared by file name.
class BitmapFont : public Ref {
public:
    // The font of a .fnt file (found through FileUtils), loaded on first use. Null, with one log line
    // per name, when the file is missing or malformed. A page image that cannot be loaded leaves the
    // font usable for measuring; its glyphs are not drawn.
    static BitmapFont* get(const std::string& fntFile);
    // Builds a font from metrics and ready textures (tests, fonts made in memory). Not cached.
    static BitmapFont* createWithData(BMFontData data, std::vector<RefPtr<Texture2D>> pages);
    // Forgets every cached font (and the names that failed), e.g. between tests.
    static void purgeCache();

    bool init(BMFontData data, std::vector<RefPtr<Texture2D>> pages);

    const BMFontData& getData() const { return data_; }
    Texture2D* getPage(int index) const;
    int getPageCount() const { return static_cast<int>(pages_.size()); }
    int getLineHeight() const { return data_.lineHeight; }

private:
    BMFontData data_;
    std::vector<RefPtr<Texture2D>> pages_;
};

}  // namespace engine
