#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct SDL_RWops;

namespace engine {

enum class ImageFormat { Other, Png, Jpeg, Bmp };

// What an image file tells of itself before a pixel is decoded: enough to lay out sprites and
// check sheet frames against the picture, for renderers that never draw it, and enough to refuse
// one that a decoder should never see. A decoder handed a PNG whose chunk claims more bytes than
// the file has can spin for seconds; one handed a huge size allocates it.
struct ImageHeader {
    ImageFormat format = ImageFormat::Other;
    int width = 0, height = 0;  // 0 x 0: not known from the header (a BMP, or refused)
    // Why the picture must not be decoded ("a PNG cut short: ..."); empty when it may be.
    std::string problem;

    bool hasSize() const { return width > 0 && height > 0; }
    bool refused() const { return !problem.empty(); }
};

// The largest picture decoded: a side, and all its pixels (64 MiB as RGBA).
constexpr std::uint32_t kMaxImageSide = 8192;
constexpr std::uint64_t kMaxImagePixels = 4096ull * 4096ull;

// The format from the first bytes, and its structure checked against the bytes present before
// anything is decoded:
// - a PNG: the signature, IHDR first with a size in bounds and a valid bit depth and colour type,
//   then every chunk's length against the bytes left, a palette where the colour type needs one,
//   image data, and IEND;
// - a JPEG: every marker segment up to the first scan, each within the bytes left, a frame header
//   in bounds before the scan;
// - a BMP: its header's size in bounds (the size itself is learnt by decoding).
// Any other format is refused. Puts the stream back where it was; reads only headers, seeking over
// the data.
ImageHeader readImageHeader(SDL_RWops* stream);
ImageHeader readImageHeader(std::string_view bytes);

}  // namespace engine
