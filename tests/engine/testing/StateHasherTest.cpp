#include "engine/testing/StateHasher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using engine::StateHasher;

namespace {

std::string hexOfBytes(const std::string& bytes) {
    StateHasher h;
    h.addBytes(bytes.data(), bytes.size());
    return h.hex();
}

// The published FNV-1a 64 test vectors: a hash another machine or tool can check by hand.
TEST(StateHasherTest, BytesGiveThePublishedFnv1aValues) {
    EXPECT_EQ(hexOfBytes(""), "cbf29ce484222325");
    EXPECT_EQ(hexOfBytes("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(hexOfBytes("foobar"), "85944171f73967e8");
}

// Values go in as fixed little-endian bytes on every processor, floats by their bits, and texts with
// their length so that a split between two texts shows.
TEST(StateHasherTest, ValuesHaveOneByteFormWhateverTheProcessor) {
    auto hexOf = [](auto... values) {
        StateHasher h;
        (h.add(values), ...);
        return h.hex();
    };
    EXPECT_EQ(hexOf(std::uint64_t{0x0102030405060708}), hexOfBytes("\x08\x07\x06\x05\x04\x03\x02\x01"));
    EXPECT_EQ(hexOf(-1), hexOfBytes(std::string(8, '\xff')));
    EXPECT_EQ(hexOf(1.5f), hexOf(std::uint64_t{0x3fc00000}));
    EXPECT_EQ(hexOf(1.5), hexOf(std::uint64_t{0x3ff8000000000000}));
    EXPECT_NE(hexOf(0.0f), hexOf(-0.0f));
    EXPECT_EQ(hexOf(true), hexOf(std::uint64_t{1}));
    EXPECT_EQ(hexOf("ab"), hexOfBytes(std::string("\x02\0\0\0\0\0\0\0ab", 10)));
    EXPECT_NE(hexOf("ab", "c"), hexOf("a", "bc"));
}

}  // namespace
