/*
 * Checks readImageHeader() against PNG and JPEG headers put together byte by byte, and against
 * files written by SDL_image. The string helpers build big-endian numbers, PNG starts and JPEG
 * segments, which the table of cases joins into whole or damaged inputs. headerOf() feeds the
 * bytes through a memory stream. A format may be recognised without a usable size, and width and
 * height are then both 0.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "RenderTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/render/ImageHeader.h"

using namespace engine;

namespace {

// Both formats store numbers high byte first: 1920 is 0x0780 and becomes 07 80.
std::string be16(int v) {
    return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}
std::string be32(unsigned v) {
    return be16(static_cast<int>(v >> 16)) + be16(static_cast<int>(v & 0xFFFF));
}
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);
// The fields after the name take 4 + 4 + 5 = 13 bytes, the standard IHDR length. The 5 is passed
// explicitly because the zero bytes would end a plain literal early. Nothing follows, not even the
// checksum, so the header alone must be enough.
std::string png(unsigned w, unsigned h, unsigned ihdrLength = 13) {
    return kPngSignature + be32(ihdrLength) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5);
}
const std::string kSoi("\xFF\xD8", 2);
// A segment: marker, length (counting itself), body.
std::string segment(unsigned char marker, const std::string& body) {
    // The length covers its own two bytes but not the marker: a body of 14 bytes is written as 16.
    return std::string("\xFF", 1) + static_cast<char>(marker) + be16(static_cast<int>(body.size()) + 2) +
           body;
}
std::string startOfFrame(unsigned char marker, int w, int h) {
    // Height comes before width here, the reverse of PNG.
    return segment(marker, std::string("\x08", 1) + be16(h) + be16(w) + std::string("\x03\x01\x22\x00", 4));
}

ImageHeader headerOf(const std::string& bytes) {
    // SDL reads the caller's bytes in place, so the string must outlive the stream.
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!in) return readImageHeader(nullptr);  // SDL makes no stream of nothing
    auto header = readImageHeader(in);
    // Whatever it found, the stream is back where it was for the decoder.
    EXPECT_EQ(SDL_RWtell(in), 0);
    SDL_RWclose(in);
    return header;
}

TEST(ImageHeader, ReadsTheSizeOfPngAndJpegHeadersAndNothingElse) {
    const std::string app0 = segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    // The length is 4 + 300 + 2 = 306, or 0x0132, so a reader that took only one of its bytes
    // would miss the next segment.
    const std::string exif = segment(0xE1, "Exif" + std::string(300, 'x'));
    using F = ImageFormat;
    // The PNG cut to 20 bytes ends right after its width (8 + 4 + 4 + 4). The JPEG segment that
    // runs past the end claims 0x4000 = 16384 bytes with only five behind it.
    struct Case {
        const char* what;
        std::string bytes;
        ImageFormat format;
        int w, h;  // 0: no size from the header
    } cases[] = {
        {"png", png(2044, 1256), F::Png, 2044, 1256},
        {"png cut short", png(20, 10).substr(0, 20), F::Png, 0, 0},
        {"png whose first chunk is not IHDR", png(20, 10, 12), F::Png, 0, 0},
        {"png of no width", png(0, 10), F::Png, 0, 0},
        {"png too large to draw", png(20000, 10), F::Png, 0, 0},
        {"baseline jpeg", kSoi + app0 + startOfFrame(0xC0, 1920, 1080), F::Jpeg, 1920, 1080},
        {"progressive jpeg after exif and fill bytes",
         kSoi + exif + std::string("\xFF\xFF", 2) + startOfFrame(0xC2, 640, 480), F::Jpeg, 640, 480},
        {"jpeg whose tables come first",
         kSoi + segment(0xC4, std::string(20, '\0')) + startOfFrame(0xC1, 8, 4), F::Jpeg, 8, 4},
        {"jpeg that scans before any frame", kSoi + app0 + segment(0xDA, "xx"), F::Jpeg, 0, 0},
        {"jpeg whose segment runs past the end", kSoi + std::string("\xFF\xE1\x40\x00", 4) + "short", F::Jpeg,
         0, 0},
        {"jpeg with garbage between segments", kSoi + app0 + "zz" + startOfFrame(0xC0, 8, 4), F::Jpeg, 0, 0},
        {"gif", "GIF89a\x10\x00\x10\x00", F::Other, 0, 0},
        {"empty", "", F::Other, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageHeader header = headerOf(c.bytes);
        EXPECT_EQ(header.format, c.format);
        EXPECT_EQ(header.hasSize(), c.w > 0);
        EXPECT_EQ(header.width, c.w);
        EXPECT_EQ(header.height, c.h);
    }
}

// The encoders we ship with write what the reader expects.
TEST(ImageHeader, AgreesWithWhatSdlImageWrites) {
    // This folder is the only search path, so openFile() finds the images by bare name.
    rendertest::TempAssets assets;
    assets.writePng("a.png", rendertest::solidSurface(33, 17, {1, 2, 3, 255}));
    assets.writeJpg("a.jpg", rendertest::solidSurface(31, 19, {1, 2, 3, 255}));
    // Width and height differ in both images, so swapped fields would show.
    for (const auto& [name, w, h] : {std::tuple{"a.png", 33, 17}, std::tuple{"a.jpg", 31, 19}}) {
        SCOPED_TRACE(name);
        SDL_RWops* in = FileUtils::getInstance().openFile(name);
        ASSERT_TRUE(in);
        const ImageHeader header = readImageHeader(in);
        SDL_RWclose(in);
        EXPECT_EQ(header.width, w);
        EXPECT_EQ(header.height, h);
    }
}

}  // namespace
