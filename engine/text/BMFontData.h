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
};

// The metrics of a plain-text BMFont file (.fnt): the "info", "common", "page", "char" and
// "kerning" lines. Pure data; the page images are loaded by BitmapFont.
struct BMFontData {
    // Caps for untrusted files: a real font of ours is a few kilobytes.
    static constexpr std::size_t kMaxBytes = 1u << 20;
    static constexpr std::size_t kMaxGlyphs = 65536;
    static constexpr std::size_t kMaxKernings = 65536;
    static constexpr int kMaxPages = 16;
    static constexpr int kMaxCoordinate = 16384;

    std::string face;
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;
    std::vector<std::string> pages;  // page image file names, by page id
    std::unordered_map<std::uint32_t, BMFontGlyph> glyphs;
    std::unordered_map<std::uint64_t, int> kernings;  // (first << 32 | second) -> amount

    const BMFontGlyph* glyph(std::uint32_t id) const;
    int kerning(std::uint32_t first, std::uint32_t second) const;

    // Reads the text of a .fnt file. On failure returns nothing and puts a one-line reason, naming
    // the line, in *error.
    static std::optional<BMFontData> parse(std::string_view text, std::string* error);
};

}  // namespace engine
