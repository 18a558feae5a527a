#pragma once

struct SDL_RWops;

namespace engine {

enum class ImageFormat { Other, Png, Jpeg };

// What an image file tells of itself before a pixel is decoded: enough to lay out sprites and
// check sheet frames against the picture, for renderers that never draw it.
struct ImageHeader {
    ImageFormat format = ImageFormat::Other;
    int width = 0, height = 0;  // 0 x 0: not known from the header
    bool hasSize() const { return width > 0 && height > 0; }
};

// The format from the first bytes and, for a PNG or a JPEG, the size from its header (none when
// the header does not hold together). Puts the stream back where it was.
ImageHeader readImageHeader(SDL_RWops* stream);

}  // namespace engine
