/*
 * Builds PNG and JPEG files byte by byte, whole or broken in one place, and checks what
 * readImageHeader makes of them: a format and size for a picture that may be decoded, a problem in
 * words and no size for one that may not. Files are joined from chunks or segments, and headerOf
 * runs the reader over them in memory. The last two tests read files from disk instead, from the
 * test data folder and freshly written by SDL_image.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "RenderTestSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/render/ImageHeader.h"

using namespace engine;

namespace {

// High byte first, as PNG and JPEG both store numbers: 1920 is 0x0780 and becomes 07 80.
std::string be16(int v) {
    return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}
std::string be32(unsigned v) {
    return be16(static_cast<int>(v >> 16)) + be16(static_cast<int>(v & 0xFFFF));
}
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);
// A chunk: length, name, data, and a CRC the reader does not check.
std::string chunk(const char* name, const std::string& data, std::int64_t length = -1) {
    // A length of -1 stands for the true data size; any other is written as given, so a chunk can
    // claim more than it has. The parameter is 64 bits wide so that 0x80000002 stays positive and
    // is not taken for the default.
    return be32(length < 0 ? static_cast<unsigned>(data.size()) : static_cast<unsigned>(length)) + name +
           data + std::string(4, '\0');
}
std::string ihdr(unsigned w, unsigned h, char depth = 8, char colour = 6) {
    // Thirteen bytes of data: 4 + 4 for the size, one each for depth and colour, and three zeros.
    // Depth and colour are chars, so they are appended as raw bytes, not as digits.
    return chunk("IHDR", be32(w) + be32(h) + depth + colour + std::string(3, '\0'));
}
// A whole PNG as far as its structure goes: the image data is never inflated here.
std::string png(unsigned w, unsigned h) {
    return kPngSignature + ihdr(w, h) + chunk("IDAT", "zz") + chunk("IEND", "");
}
const std::string kSoi("\xFF\xD8", 2);
// A segment: marker, length (counting itself), body.
std::string segment(unsigned char marker, const std::string& body) {
    // The length counts its own two bytes but not the marker: a body of 14 bytes is written as 16.
    return std::string("\xFF", 1) + static_cast<char>(marker) + be16(static_cast<int>(body.size()) + 2) +
           body;
}
std::string startOfFrame(unsigned char marker, int w, int h) {
    // JPEG stores the height before the width, the other way round from PNG.
    return segment(marker, std::string("\x08", 1) + be16(h) + be16(w) + std::string("\x01\x01\x11\x00", 4));
}
// Holds no frame of its own, so putting it straight after app0 makes the file that scans too
// early.
const std::string kScan = segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + "data" + "\xFF\xD9";

ImageHeader headerOf(const std::string& bytes) {
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!in) return readImageHeader(nullptr);  // SDL makes no stream of nothing
    auto header = readImageHeader(in);
    // Whatever it found, the stream is back where it was for the decoder.
    EXPECT_EQ(SDL_RWtell(in), 0);
    SDL_RWclose(in);
    return header;
}

TEST(ImageHeader, ReadsTheSizeOfAWholePngOrJpegAndRefusesWhatNoDecoderShouldSee) {
    // The length is given because the body holds zero bytes; without it the string would end after
    // "JFIF".
    const std::string app0 = segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    const std::string exif = segment(0xE1, "Exif" + std::string(300, 'x'));
    const std::string idat = chunk("IDAT", "zz");
    const std::string iend = chunk("IEND", "");
    using F = ImageFormat;
    // Some rows turn on exact numbers. The IDAT claims 512 << 20 = 536870912 bytes; "zz" and four
    // CRC bytes follow, and the CRC is not counted, so 2 are left. The JPEG segment claims 0x4000
    // = 16384, and 7 are left because its two length bytes count along with "short". 8192 x 4097
    // keeps each side within the limit but is over 33 million pixels, so only the limit on the
    // total refuses it.
    struct Case {
        const char* what;
        std::string bytes;
        ImageFormat format;
        int w, h;             // 0: no size
        const char* refused;  // the problem's words; nullptr when it may be decoded
    } cases[] = {
        {"png", png(2044, 1256), F::Png, 2044, 1256, nullptr},
        {"png of palette colours, its palette first",
         kPngSignature + ihdr(4, 4, 8, 3) + chunk("PLTE", "abc") + idat + iend, F::Png, 4, 4, nullptr},
        {"png with data after its end", png(3, 2) + "trailing", F::Png, 3, 2, nullptr},
        {"png cut short in its header", png(20, 10).substr(0, 20), F::Png, 0, 0, "cut short"},
        {"png whose first chunk is not IHDR", kPngSignature + chunk("IDAT", "zz") + ihdr(3, 3) + iend, F::Png,
         0, 0, "first chunk is not IHDR"},
        {"png whose IDAT claims 512 MiB", kPngSignature + ihdr(64, 64) + chunk("IDAT", "zz", 512 << 20),
         F::Png, 0, 0, "a PNG cut short: its IDAT chunk claims 536870912 bytes, 2 are left"},
        {"png whose length has the top bit", kPngSignature + ihdr(4, 4) + chunk("IDAT", "zz", 0x80000002u),
         F::Png, 0, 0, "cut short"},
        {"png without IEND", kPngSignature + ihdr(4, 4) + idat, F::Png, 0, 0, "before its IEND"},
        {"png without data", kPngSignature + ihdr(4, 4) + iend, F::Png, 0, 0, "no image data"},
        {"png of palette colours without a palette", kPngSignature + ihdr(4, 4, 8, 3) + idat + iend, F::Png,
         0, 0, "no palette"},
        {"png of bit depth 3", kPngSignature + ihdr(4, 4, 3, 2) + idat + iend, F::Png, 0, 0, "bit depth 3"},
        {"png with a chunk of no name", kPngSignature + ihdr(4, 4) + chunk("ID\x01T", "zz") + iend, F::Png, 0,
         0, "no name"},
        {"png of no width", png(0, 10), F::Png, 0, 0, "of 0x10 pixels"},
        {"png larger than a side may be", png(8193, 10), F::Png, 0, 0, "larger than 8192 a side"},
        {"png of too many pixels in all", png(8192, 4097), F::Png, 0, 0, "more than 16777216 in all"},
        {"baseline jpeg", kSoi + app0 + startOfFrame(0xC0, 1920, 1080) + kScan, F::Jpeg, 1920, 1080, nullptr},
        {"progressive jpeg after exif and fill bytes",
         kSoi + exif + std::string("\xFF\xFF", 2) + startOfFrame(0xC2, 640, 480) + kScan, F::Jpeg, 640, 480,
         nullptr},
        {"jpeg whose tables come first",
         kSoi + segment(0xC4, std::string(20, '\0')) + startOfFrame(0xC1, 8, 4) + kScan, F::Jpeg, 8, 4,
         nullptr},
        {"jpeg that scans before any frame", kSoi + app0 + kScan, F::Jpeg, 0, 0,
         "scan comes before its frame"},
        {"jpeg with no scan", kSoi + app0 + startOfFrame(0xC0, 8, 4) + "\xFF\xD9", F::Jpeg, 0, 0,
         "ends before its first scan"},
        {"jpeg whose segment runs past the end", kSoi + std::string("\xFF\xE1\x40\x00", 4) + "short", F::Jpeg,
         0, 0, "a JPEG cut short: a segment (FFE1) claims 16384 bytes, 7 are left"},
        {"jpeg with garbage between segments", kSoi + app0 + "zz" + startOfFrame(0xC0, 8, 4) + kScan, F::Jpeg,
         0, 0, "bytes between its segments"},
        {"jpeg of 65535 x 65535", kSoi + app0 + startOfFrame(0xC0, 65535, 65535) + kScan, F::Jpeg, 0, 0,
         "larger than 8192 a side"},
        {"gif", "GIF89a\x10\x00\x10\x00", F::Other, 0, 0, "not a PNG, a JPEG or a BMP"},
        {"empty", "", F::Other, 0, 0, "no picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageHeader header = headerOf(c.bytes);
        EXPECT_EQ(header.format, c.format);
        // A refused picture must give no size even when its header could be read, so that no
        // caller lays it out; its format is still reported.
        EXPECT_EQ(header.hasSize(), c.w > 0);
        EXPECT_EQ(header.width, c.w);
        EXPECT_EQ(header.height, c.h);
        EXPECT_EQ(header.refused(), c.refused != nullptr) << header.problem;
        if (c.refused) {
            // Only part of the message is compared, so a row may quote just the words that tell
            // its problem from the others.
            EXPECT_NE(header.problem.find(c.refused), std::string::npos) << header.problem;
        }
    }
}

// The pictures tests/data/bad-pictures.py makes, among them the two that once kept the loader busy
// for seconds: each refused from its header, none of them a size to lay out.
TEST(ImageHeader, RefusesEveryPictureThatNoDecoderShouldSee) {
    const std::filesystem::path dir = std::filesystem::path(KOBAR_SOURCE_DIR) / "tests/data/pictures";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".md") continue;
        SCOPED_TRACE(entry.path().filename().string());
        SDL_RWops* in = SDL_RWFromFile(entry.path().c_str(), "rb");
        ASSERT_TRUE(in);
        const ImageHeader header = readImageHeader(in);
        SDL_RWclose(in);
        EXPECT_TRUE(header.refused());
        EXPECT_FALSE(header.hasSize());
        ++seen;
    }
    // Without a least number the test would pass on a folder with no pictures, as the loop would
    // check nothing.
    EXPECT_GE(seen, 7);
}

// The encoders we ship with write what the reader expects.
TEST(ImageHeader, AgreesWithWhatSdlImageWrites) {
    rendertest::TempAssets assets;
    assets.writePng("a.png", rendertest::solidSurface(33, 17, {1, 2, 3, 255}));
    assets.writeJpg("a.jpg", rendertest::solidSurface(31, 19, {1, 2, 3, 255}));
    // Width and height differ, so swapping them would show. No side is a multiple of 8, so a JPEG
    // size rounded up to whole blocks, 32 x 24 for 31 x 19, would show too.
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
