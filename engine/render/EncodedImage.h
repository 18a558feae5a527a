#pragma once

#include <optional>
#include <string_view>

namespace engine {

// What the header of a PNG or TIFF held in memory says, read before anything is decoded so that
// a small file cannot make the decoder allocate a huge picture.
struct EncodedImage {
    const char* format = "";  // "PNG" or "TIFF"
    int width = 0;
    int height = 0;

    // Nothing when the bytes are neither, or the header is cut short or gives no size.
    static std::optional<EncodedImage> inspect(std::string_view bytes);
};

}  // namespace engine
