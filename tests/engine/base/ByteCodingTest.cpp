// Base64 and zlib's inflation, as the plist and emitter readers use them on outside bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "engine/base/Base64.h"
#include "engine/base/Inflate.h"

namespace engine {
namespace {

TEST(Base64, DecodesWhatWritersWriteAndRefusesTheRest) {
    const struct {
        const char* text;
        std::size_t cap;
        const char* decoded;  // null: refused
    } cases[] = {
        {"aGVsbG8=", 64, "hello"},
        {"aGVs\r\n bG8", 64, "hello"},  // line breaks and no padding
        {"", 64, ""},
        {"aGVsbA==", 64, "hell"},
        {"aGV$", 64, nullptr},      // outside the alphabet
        {"aG==bG8=", 64, nullptr},  // data after padding
        {"aGVsb", 64, nullptr},     // a lone sextet: cut short
        {"aGVsbG8=", 4, nullptr},   // larger than the cap
    };
    for (const auto& c : cases) {
        auto out = decodeBase64(c.text, c.cap);
        if (!c.decoded) {
            EXPECT_FALSE(out) << c.text;
        } else {
            ASSERT_TRUE(out) << c.text;
            EXPECT_EQ(*out, c.decoded) << c.text;
        }
    }
}

// `windowBits` 15 writes a zlib stream, 31 a gzip member.
std::string deflated(const std::string& plain, int windowBits) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, plain.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(Inflate, GzipAndZlibStreamsWithinTheCap) {
    std::string plain;
    for (int i = 0; i < 5000; ++i) plain += "wall " + std::to_string(i % 7);
    for (int bits : {15, 31}) {
        const std::string packed = deflated(plain, bits);
        EXPECT_TRUE(isCompressed(packed)) << bits;
        std::string error;
        auto out = inflateCompressed(packed, plain.size(), &error);
        ASSERT_TRUE(out) << error;
        EXPECT_EQ(*out, plain);

        EXPECT_FALSE(inflateCompressed(packed, plain.size() - 1, &error));
        EXPECT_NE(error.find("inflates to more than"), std::string::npos) << error;
        EXPECT_FALSE(inflateCompressed(packed.substr(0, packed.size() / 2), plain.size(), &error));
        EXPECT_EQ(error, "the compressed stream is cut short");
        std::string damaged = packed;
        damaged[damaged.size() - 3] ^= 0x5a;  // the check value at the end no longer matches
        EXPECT_FALSE(inflateCompressed(damaged, plain.size(), &error));
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    }
    EXPECT_FALSE(isCompressed("\x89PNG\r\n\x1a\n"));
    EXPECT_FALSE(isCompressed(std::string("II*\0", 4)));
    EXPECT_FALSE(isCompressed("x"));
}

}  // namespace
}  // namespace engine
