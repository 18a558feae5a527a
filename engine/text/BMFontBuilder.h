#pragma once

// Builds BMFontData from what one of the three forms read, checking each piece the same way
// whatever form it came in. Used by the readers behind BMFontData::parse.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/BMFontData.h"

namespace engine::bmfont_detail {

struct CommonFields {
    int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0;
    int pages = -1;  // -1: not given
    int packed = 0;
    int alpha = 0, red = 0, green = 0, blue = 0;
};

class BMFontBuilder {
public:
    explicit BMFontBuilder(BMFontData::Form form) : form_(form) {}

    // Each check that fails returns false and leaves what is wrong (without where) in what().
    void info(std::string face, int size);
    bool common(const CommonFields& c);
    bool page(int id, std::string_view file);
    // `where` is kept to name the glyph if a check made once all pages are known fails.
    bool glyph(std::int64_t id, BMFontGlyph g, std::string where);
    bool kerning(std::int64_t first, std::int64_t second, int amount);
    bool haveCommon() const { return haveCommon_; }
    const std::string& what() const { return what_; }

    // The whole font, or nothing with the full line in `error`.
    std::optional<BMFontData> finish(std::string& error);

    // "text BMFont, line 3: ..." for a fault in one place of the file.
    std::string located(const std::string& where, const std::string& what) const;
    // How a form names one of its pieces: "common" line, <common> element, common block.
    std::string piece(const char* name) const;

    bool fail(std::string what) {
        what_ = std::move(what);
        return false;
    }

private:
    BMFontData::Form form_;
    BMFontData font_;
    bool haveCommon_ = false;
    int declaredPages_ = -1;
    std::vector<bool> pageSeen_;
    std::vector<std::string> glyphPlaces_;  // where each glyph of font_.glyphs was read, by order read
    std::vector<std::uint32_t> glyphOrder_;
    std::string what_;
};

// The three forms.
std::optional<BMFontData> readText(std::string_view bytes, std::string& error);
std::optional<BMFontData> readXml(std::string_view bytes, std::string& error);
std::optional<BMFontData> readBinary(std::string_view bytes, std::string& error);

// The text and XML forms hold the same records: a tag and key=value fields.
struct Field {
    std::string_view key;
    std::string_view value;
};
// Reads one record, found at `where`, into the builder. Unknown tags are skipped (`known` false);
// a bad field returns false with builder.what() set.
bool applyRecord(std::string_view tag, const std::vector<Field>& fields, const std::string& where,
                 BMFontBuilder& builder, bool& known);

}  // namespace engine::bmfont_detail
