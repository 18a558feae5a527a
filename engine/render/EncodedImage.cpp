/*
 * Finds a picture's size in its raw bytes without decoding it. inspect() picks a parser by
 * signature, and the parser checks its offsets against the view's size before calling read(),
 * which has no bounds check of its own.
 */
#include "engine/render/EncodedImage.h"

#include <cstdint>
#include <limits>

namespace engine {
namespace {

// Takes bytes from most to least significant: 01 02 gives 0x0102 when bigEndian, else 0x0201.
// Width may be at most 4, or high bytes are shifted out.
std::uint32_t read(std::string_view b, std::size_t at, std::size_t width, bool bigEndian) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::uint32_t byte = static_cast<unsigned char>(b[at + (bigEndian ? i : width - 1 - i)]);
        v = (v << 8) | byte;
    }
    return v;
}

// Saturates, so a side above the int range stays huge instead of turning negative.
int asSide(std::uint32_t v) {
    return v > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                           : static_cast<int>(v);
}

std::optional<EncodedImage> png(std::string_view b) {
    // The signature, then the IHDR chunk first of all: length 13, type, width, height.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    return EncodedImage{"PNG", asSide(read(b, 16, 4, true)), asSide(read(b, 20, 4, true))};
}

// The first image's ImageWidth (256) and ImageLength (257) entries; SDL_image decodes that image.
std::optional<EncodedImage> tiff(std::string_view b) {
    const bool big = b[0] == 'M';
    const std::uint32_t ifd = read(b, 4, 4, big);
    // The order matters: once ifd is known to be within the view, the unsigned subtraction cannot
    // wrap.
    if (ifd < 8 || ifd > b.size() || b.size() - ifd < 2) return std::nullopt;
    const std::uint32_t entries = read(b, ifd, 2, big);
    // Counts the whole 12-byte entries that fit: with 30 bytes left after the count, 2 fit, so a
    // count of 3 is refused.
    if ((b.size() - ifd - 2) / 12 < entries) return std::nullopt;
    EncodedImage image{"TIFF", 0, 0};
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t e = ifd + 2 + std::size_t{12} * i;
        const std::uint32_t tag = read(b, e, 2, big), type = read(b, e + 2, 2, big);
        if (tag != 256 && tag != 257) continue;
        std::uint32_t v = 0;
        if (type == 3)
            v = read(b, e + 8, 2, big);  // SHORT, in the first half of the value field
        else if (type == 4)
            v = read(b, e + 8, 4, big);  // LONG
        else
            return std::nullopt;
        (tag == 256 ? image.width : image.height) = asSide(v);
    }
    // A tag that never appeared left its side at 0 and is refused here too.
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    return image;
}

}  // namespace

std::optional<EncodedImage> EncodedImage::inspect(std::string_view bytes) {
    if (bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n") return png(bytes);
    // The explicit length 4 keeps the zero byte, where a plain literal would be cut short.
    if (bytes.size() >= 8 && (bytes.substr(0, 4) == std::string_view("II*\0", 4) ||
                              bytes.substr(0, 4) == std::string_view("MM\0*", 4)))
        return tiff(bytes);
    return std::nullopt;
}

}  // namespace engine
