#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// One glyph of a bitmap font: where it sits on its page (pixels, origin top-left) and how it is
// placed on the line (offsets from the pen position at the top of the line, then the advance).
struct BMFontGlyph {
    std::uint32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
    // The page channels the glyph is in, as bits: 1 blue, 2 green, 4 red, 8 alpha (15: all).
    int channel = 15;

    bool operator==(const BMFontGlyph&) const = default;
};

// The metrics of a BMFont file (.fnt) in any of its three forms (text, XML, binary version 3):
// info, common, pages, chars and kernings. Pure data; the page images are loaded by BitmapFont.
struct BMFontData {
    // Caps for untrusted files: a real font of ours is a few kilobytes.
    static constexpr std::size_t kMaxBytes = 4u << 20;  // an XML font of every Latin and Cyrillic glyph
    static constexpr std::size_t kMaxGlyphs = 65536;
    static constexpr std::size_t kMaxKernings = 65536;
    static constexpr int kMaxPages = 16;
    static constexpr int kMaxCoordinate = 16384;

    std::string face;
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;
    // How the pages' channels hold the glyphs. A packed font keeps each glyph in the channels its
    // `channel` names; otherwise every channel holds, by its field: 0 the glyph, 1 the outline,
    // 2 both, 3 zero, 4 one.
    bool packed = false;
    int alphaChannel = 0, redChannel = 0, greenChannel = 0, blueChannel = 0;
    std::vector<std::string> pages;  // page image file names, by page id
    std::unordered_map<std::uint32_t, BMFontGlyph> glyphs;
    std::unordered_map<std::uint64_t, int> kernings;  // (first << 32 | second) -> amount

    bool operator==(const BMFontData&) const = default;

    const BMFontGlyph* glyph(std::uint32_t id) const;
    // Whether some glyph sits in fewer than all four channels: drawn as plain, it shows its neighbours.
    bool usesSingleChannels() const;
    int kerning(std::uint32_t first, std::uint32_t second) const;

    enum class Form { Text, Xml, Binary };
    static const char* formName(Form form);  // "text BMFont", ...

    // Reads a .fnt file in whichever form it is, told apart by its content. On failure returns
    // nothing and puts one line in *error naming the form seen (or the forms read) and where.
    static std::optional<BMFontData> parse(std::string_view bytes, std::string* error, Form* form = nullptr);
};

}  // namespace engine
