#pragma once

#include <string>

#include "Image.h"

namespace assetgen {

struct FontOptions {
    std::string fontPath;  // a TrueType or OpenType file
    std::string faceName;  // written to the info line
    int pointSize = 48;
    int outline = 3;   // dark outline around the white glyphs, in pixels
    int spacing = -1;  // extra advance per glyph; -1 means "the outline width"
    int pageWidth = 512;
    uint8_t outlineR = 0x2a, outlineG = 0x16, outlineB = 0x0c;
};

// Renders printable ASCII (32..126) of a font as white glyphs with a dark outline, so labels can be
// tinted, into one page picture and the plain-text BMFont description (docs/formats.md).
class FontBaker {
public:
    bool bake(const FontOptions& options, const std::string& pageFileName, std::string& error);
    const Image& page() const { return page_; }
    const std::string& fnt() const { return fnt_; }

private:
    Image page_;
    std::string fnt_;
};

}  // namespace assetgen
