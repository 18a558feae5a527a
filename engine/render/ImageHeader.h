#pragma once

#include <optional>

struct SDL_RWops;

namespace engine {

// What an image file tells of itself before a pixel is decoded: enough to lay out sprites and
// check sheet frames against the picture, for renderers that never draw it.
struct ImageHeader {
    int width = 0;
    int height = 0;
};

// Reads the size of a PNG or a JPEG from its first bytes and puts the stream back where it was.
// Null for any other format, and for a header that does not hold together.
std::optional<ImageHeader> readImageHeader(SDL_RWops* stream);

}  // namespace engine
