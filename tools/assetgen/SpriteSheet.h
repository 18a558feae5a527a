#pragma once

#include <string>
#include <vector>

#include "Image.h"

namespace assetgen {

// One picture going into a sheet under the name the game asks the frame cache for.
struct SheetFrame {
    std::string name;
    Image image;
};

// Where a frame landed: its rectangle in the sheet, and the trimmed part of its source picture.
struct PlacedFrame {
    std::string name;
    PixelRect frame;      // in the sheet, top-left origin
    PixelRect colorRect;  // the trimmed part within the untrimmed source, top-left origin
    int sourceW = 0, sourceH = 0;
};

// Trims each frame's transparent border, stores identical trimmed pictures once (a held logo pose
// costs nothing), shelf-packs them with a 2-pixel gap and writes the sheet and its XML plist.
class SpriteSheet {
public:
    static constexpr int kPadding = 2;
    static constexpr int kMaxSide = 4096;

    // False with `error` when the frames do not fit a 4096 x 4096 sheet or two share a name.
    bool build(std::vector<SheetFrame> frames, std::string& error);

    const Image& texture() const { return texture_; }
    const std::vector<PlacedFrame>& frames() const { return placed_; }
    // The plist text; `textureFileName` is the sheet picture's name relative to the plist.
    std::string plist(const std::string& textureFileName) const;

private:
    Image texture_;
    std::vector<PlacedFrame> placed_;
};

}  // namespace assetgen
