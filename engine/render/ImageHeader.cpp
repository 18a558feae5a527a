/*
 * Checks a picture's headers without decoding a pixel. readImageHeader() picks a format from the
 * first two bytes and hands the stream, wrapped in a Reader that knows its end, to that format's
 * walker. A walker stops at the first thing wrong and leaves the reason in the problem field; the
 * PNG and JPEG ones store the size only after their whole walk has succeeded. The stream is then
 * put back where it started, so the same stream can go on to a decoder.
 */
#include "engine/render/ImageHeader.h"

#include <SDL_rwops.h>

#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// Reads through a stream whose end is known, so every length can be held against what is left.
class Reader {
public:
    // Both positions are absolute offsets in the stream, and the stream must already stand at
    // start, because the Reader counts its own position and never asks for it.
    Reader(SDL_RWops* in, Sint64 start, Sint64 end) : in_(in), at_(start), end_(end) {}
    Sint64 left() const { return end_ - at_; }
    bool read(void* out, Sint64 n) {
        // The length is tested before the stream is touched, so a false claim never causes a read
        // past the end. A failure leaves at_ as it was even if the stream has moved, so callers
        // give up after one.
        if (n < 0 || n > left() ||
            SDL_RWread(in_, out, 1, static_cast<std::size_t>(n)) != static_cast<std::size_t>(n))
            return false;
        at_ += n;
        return true;
    }
    bool skip(Sint64 n) {
        if (n < 0 || n > left() || SDL_RWseek(in_, n, RW_SEEK_CUR) < 0) return false;
        at_ += n;
        return true;
    }

private:
    SDL_RWops* in_;
    Sint64 at_;
    Sint64 end_;
};

// Takes at most four bytes, the most significant first: 00 00 07 80 gives 0x780, which is 1920.
std::uint32_t bigEndian(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

std::string sizeText(std::uint64_t w, std::uint64_t h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Empty when a picture of this size may be decoded.
std::string sizeProblem(const char* format, std::uint64_t w, std::uint64_t h) {
    if (w == 0 || h == 0) return std::string("a ") + format + " of " + sizeText(w, h) + " pixels";
    if (w > kMaxImageSide || h > kMaxImageSide)
        return std::string("a ") + format + " of " + sizeText(w, h) + " pixels, larger than " +
               std::to_string(kMaxImageSide) + " a side";
    // Both sides are at most 8192 by now, so the product cannot overflow. The side limit alone is
    // not enough: 8192x2048 is exactly 16777216 pixels and passes, while 8192x8192 has four times
    // as many and is refused.
    if (w * h > kMaxImagePixels)
        return std::string("a ") + format + " of " + sizeText(w, h) + " pixels, more than " +
               std::to_string(kMaxImagePixels) + " in all";
    return {};
}

std::string cutShort(const char* format, const std::string& what, std::uint64_t claimed, Sint64 left) {
    return std::string("a ") + format + " cut short: " + what + " claims " + std::to_string(claimed) +
           " bytes, " + std::to_string(left) + " are left";
}

// The depths the PNG standard allows for each colour type. Palette indices (type 3) stop at 8
// bits, and the types with several channels (2, 4 and 6) start there.
bool validPngDepth(unsigned colourType, unsigned depth) {
    switch (colourType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

void readPng(Reader& in, ImageHeader& out) {
    out.format = ImageFormat::Png;
    // Sets only the problem; width and height stay 0 in a refused header.
    auto fail = [&out](std::string why) { out.problem = std::move(why); };
    std::uint8_t signature[8];
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!in.read(signature, 8) || std::memcmp(signature, kSignature, 8) != 0)
        return fail("not a PNG (a bad signature)");
    bool palette = false, data = false;
    std::uint32_t width = 0, height = 0;
    unsigned colourType = 0;
    // Each pass consumes at least 12 bytes (length, name and CRC), so the loop ends at the latest
    // when the stream runs out.
    for (std::uint64_t chunk = 0;; ++chunk) {
        std::uint8_t head[8];
        if (!in.read(head, 8)) return fail("a PNG cut short before its IEND chunk");
        const std::uint32_t length = bigEndian(head, 4);
        const std::string name(reinterpret_cast<const char*>(head + 4), 4);
        for (char c : name)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return fail("a PNG with a chunk of no name");
        // A chunk's data and its CRC must be there; a length past 2^31 is never valid.
        if (length > 0x7fffffffu || static_cast<Sint64>(length) + 4 > in.left())
            return fail(cutShort("PNG", "its " + name + " chunk", length, in.left() > 4 ? in.left() - 4 : 0));
        // The length check above already covers the 13 bytes and the CRC, and the size is judged
        // here, before any later chunk is looked at.
        if (chunk == 0) {
            std::uint8_t ihdr[13];
            if (name != "IHDR" || length != 13 || !in.read(ihdr, 13))
                return fail("a PNG whose first chunk is not IHDR");
            width = bigEndian(ihdr, 4);
            height = bigEndian(ihdr + 4, 4);
            colourType = ihdr[9];
            if (std::string why = sizeProblem("PNG", width, height); !why.empty()) return fail(why);
            if (!validPngDepth(colourType, ihdr[8]))
                return fail("a PNG of colour type " + std::to_string(colourType) + " and bit depth " +
                            std::to_string(ihdr[8]));
            // Compression and filter have one defined method, 0; interlace is 0 (none) or 1
            // (Adam7).
            if (ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] > 1)
                return fail("a PNG of an unknown compression, filter or interlace");
            // The CRC is stepped over, not verified.
            if (!in.skip(4)) return fail("a PNG cut short in its IHDR chunk");
            continue;
        }
        if (name == "IHDR") return fail("a PNG with a second IHDR chunk");
        if (name == "PLTE") palette = true;
        if (name == "IDAT") {
            // Order matters: a palette that comes after the first IDAT does not count.
            if (colourType == 3 && !palette)
                return fail("a PNG of palette colours with no palette before its data");
            data = true;
        }
        // The walk ends here, so bytes after IEND are not examined.
        if (name == "IEND") {
            if (!data) return fail("a PNG with no image data");
            out.width = static_cast<int>(width);
            out.height = static_cast<int>(height);
            return;
        }
        if (!in.skip(static_cast<Sint64>(length) + 4))
            return fail("a PNG cut short in its " + name + " chunk");
    }
}

void readJpeg(Reader& in, ImageHeader& out) {
    out.format = ImageFormat::Jpeg;
    auto fail = [&out](std::string why) { out.problem = std::move(why); };
    std::uint8_t b[2];
    if (!in.read(b, 2) || b[0] != 0xFF || b[1] != 0xD8) return fail("not a JPEG (no start of image)");
    std::uint32_t width = 0, height = 0;
    bool frame = false;
    // The cap bounds the work on a file made of countless tiny segments; markers without a length
    // count towards it too.
    for (int segments = 0; segments < 4096; ++segments) {
        std::uint8_t marker = 0;
        if (!in.read(&marker, 1) || marker != 0xFF) return fail("a JPEG with bytes between its segments");
        // The standard lets extra FF bytes pad a marker, so they are skipped until the code
        // itself: FF FF FF DA reads as DA.
        do {
            if (!in.read(&marker, 1)) return fail("a JPEG cut short before its first scan");
        } while (marker == 0xFF);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length follows
        if (marker == 0x00 || marker == 0xD8) return fail("a JPEG with a stray marker before its first scan");
        if (marker == 0xD9) return fail("a JPEG that ends before its first scan");
        if (!in.read(b, 2)) return fail("a JPEG cut short before its first scan");
        // The length counts its own two bytes, so 17 means a body of 15, and anything under 2 is
        // impossible.
        const std::uint32_t length = bigEndian(b, 2);
        char name[8];
        std::snprintf(name, sizeof name, "FF%02X", marker);
        if (length < 2)
            return fail(std::string("a JPEG segment (") + name + ") of length " + std::to_string(length));
        const Sint64 body = length - 2;
        // The two length bytes are already read but belong to the claimed length, so they are
        // added back to what is left.
        if (body > in.left())
            return fail(cutShort("JPEG", std::string("a segment (") + name + ")", length, in.left() + 2));
        // C4 (Huffman tables), C8 (reserved) and CC (arithmetic coding conditioning) lie in the
        // same range but are not frame headers.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            std::uint8_t f[6];
            if (frame) return fail("a JPEG with a second frame header");
            if (body < 6 || !in.read(f, 6)) return fail("a JPEG whose frame header is cut short");
            // f[0] is the sample precision; the height comes before the width.
            height = bigEndian(f + 1, 2);
            width = bigEndian(f + 3, 2);
            const unsigned components = f[5];
            if (std::string why = sizeProblem("JPEG", width, height); !why.empty()) return fail(why);
            // Each component takes three bytes after the fixed six: three components need a body
            // of 15, a length of 17.
            if (components < 1 || components > 4 || body != 6 + 3 * static_cast<Sint64>(components))
                return fail("a JPEG frame of " + std::to_string(components) + " components in " +
                            std::to_string(length) + " bytes");
            if (!in.skip(body - 6)) return fail("a JPEG whose frame header is cut short");
            frame = true;
            continue;
        }
        // The walk stops at the first scan: its header must be whole and at least one byte must
        // follow, but the compressed data is not read.
        if (marker == 0xDA) {
            if (!frame) return fail("a JPEG whose scan comes before its frame header");
            if (!in.skip(body) || in.left() < 1) return fail("a JPEG cut short in its first scan");
            out.width = static_cast<int>(width);
            out.height = static_cast<int>(height);
            return;
        }
        if (!in.skip(body))
            return fail(cutShort("JPEG", std::string("a segment (") + name + ")", length, in.left() + 2));
    }
    fail("a JPEG of more segments than any picture has");
}

// BITMAPINFOHEADER and its successors hold the size at 18 and 22; the core header of OS/2 at 18
// and 20, as 16 bits. SDL decodes it; only the size is held against the bounds.
void readBmp(Reader& in, ImageHeader& out) {
    out.format = ImageFormat::Bmp;
    std::uint8_t h[26];
    if (!in.read(h, sizeof h)) {
        out.problem = "a BMP cut short in its header";
        return;
    }
    // BMP fields are little-endian, unlike those of PNG and JPEG.
    const std::uint32_t headerSize =
        h[14] | (h[15] << 8) | (h[16] << 16) | (static_cast<std::uint32_t>(h[17]) << 24);
    std::int64_t w = 0, h2 = 0;
    if (headerSize == 12) {
        w = h[18] | (h[19] << 8);
        h2 = h[20] | (h[21] << 8);
    } else {
        w = static_cast<std::int32_t>(h[18] | (h[19] << 8) | (h[20] << 16) |
                                      (static_cast<std::uint32_t>(h[21]) << 24));
        h2 = static_cast<std::int32_t>(h[22] | (h[23] << 8) | (h[24] << 16) |
                                       (static_cast<std::uint32_t>(h[25]) << 24));
    }
    // Held in 64 bits, so even -2^31 can be negated.
    if (h2 < 0) h2 = -h2;  // a top-down bitmap
    // A negative width has no meaning; as 0 it is refused by sizeProblem().
    if (w < 0) w = 0;
    out.problem = sizeProblem("BMP", static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h2));
}

}  // namespace

ImageHeader readImageHeader(SDL_RWops* stream) {
    ImageHeader header;
    if (!stream) {
        header.problem = "no picture";
        return header;
    }
    const Sint64 start = SDL_RWtell(stream);
    const Sint64 size = SDL_RWsize(stream);
    std::uint8_t first[2] = {0, 0};
    // A stream that cannot tell its size gives a negative one and is refused here, as is one with
    // fewer than two bytes left.
    if (start < 0 || size < start || SDL_RWread(stream, first, 1, 2) != 2) {
        header.problem = "an empty picture";
    } else {
        // Goes back over the two bytes peeked at, since each walker checks its signature from the
        // first byte.
        SDL_RWseek(stream, start, RW_SEEK_SET);
        Reader in(stream, start, size);
        if (first[0] == 0x89 && first[1] == 'P')
            readPng(in, header);
        else if (first[0] == 0xFF && first[1] == 0xD8)
            readJpeg(in, header);
        else if (first[0] == 'B' && first[1] == 'M')
            readBmp(in, header);
        else
            header.problem = "not a PNG, a JPEG or a BMP";
    }
    if (header.refused()) header.width = header.height = 0;
    SDL_RWseek(stream, start, RW_SEEK_SET);
    return header;
}

ImageHeader readImageHeader(std::string_view bytes) {
    // SDL_RWFromConstMem takes the size as an int, so more than 2^31 - 1 bytes must not reach the
    // cast.
    if (bytes.empty() || bytes.size() > 0x7fffffff) {
        ImageHeader header;
        header.problem = bytes.empty() ? "an empty picture" : "more bytes than a picture may have";
        return header;
    }
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // A null stream needs no check here: the other overload reports it as a problem.
    ImageHeader header = readImageHeader(in);
    if (in) SDL_RWclose(in);
    return header;
}

}  // namespace engine
