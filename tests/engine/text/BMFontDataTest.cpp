/*
 * BMFontData::parse is fed fonts in the text, XML and binary forms, taken from fixture files or
 * built as strings. Good input must give the expected metrics, glyphs and kernings, the same
 * whichever form it came in. Bad input must give no font and an error that contains a given
 * phrase. The bad cases are tables of BadFont run by two parameterised suites: one for the text
 * form, and one whose cases are mostly made by damaging the XML and binary fixtures with the small
 * editing helpers.
 */
#include "engine/text/BMFontData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace engine {
namespace {

// Binary mode keeps every byte as it is on disk, which the binary font and any line-ending check
// depend on. A file that cannot be opened gives an empty string rather than an error, so a missing
// fixture shows up later as a parse failure.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(KOBAR_SOURCE_DIR) + "/tests/data/fonts/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(BMFontData, ReadsTheFixtureFont) {
    std::string error;
    auto font = BMFontData::parse(readFixture("test.fnt"), &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->face, "Test Sans");  // quoted value with a space
    EXPECT_EQ(font->size, 20);
    EXPECT_EQ(font->lineHeight, 20);
    EXPECT_EQ(font->base, 16);
    ASSERT_EQ(font->pages.size(), 1u);
    EXPECT_EQ(font->pages[0], "test.png");
    EXPECT_EQ(font->glyphs.size(), 7u);
    const BMFontGlyph* a = font->glyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 10);
    EXPECT_EQ(a->yOffset, 2);
    EXPECT_EQ(a->xAdvance, 12);
    // Kerning belongs to an ordered pair: A followed by B is drawn 2 closer, while B followed by A
    // has no entry and gives 0.
    EXPECT_EQ(font->kerning('A', 'B'), -2);
    EXPECT_EQ(font->kerning('B', 'A'), 0);
    EXPECT_EQ(font->glyph('Z'), nullptr);
}

// The carriage return must not become part of the last value on a line, or page=0 would no longer
// read as an integer. The line with an unknown tag is passed over without an error.
TEST(BMFontData, AcceptsWindowsLineEndingsAndUnknownTags) {
    std::string text =
        "info face=x size=10\r\n"
        "common lineHeight=12 base=10 scaleW=32 scaleH=32 pages=1\r\n"
        "page id=0 file=\"p.png\"\r\n"
        "something else=1\r\n"
        "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0\r\n";
    std::string error;
    auto font = BMFontData::parse(text, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->pages[0], "p.png");
    EXPECT_EQ(font->glyph('A')->xAdvance, 5);
}

// One malformed font, used by both suites below. The description also becomes the test's name, so
// it must stay unique within its suite.
struct BadFont {
    const char* what;
    std::string text;
    const char* reason;  // part of the error text
};

const std::string kHead =
    "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
    "page id=0 file=\"a.png\"\n";
// A valid char that fits the page, added where the fault lies elsewhere so that a missing char
// line is not what gets reported.
const std::string kChar = "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0\n";

class BMFontDataBad : public ::testing::TestWithParam<BadFont> {};

TEST_P(BMFontDataBad, GivesAClearErrorWithoutACrash) {
    const BadFont& c = GetParam();
    std::string error;
    auto font = BMFontData::parse(c.text, &error);
    EXPECT_FALSE(font) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": got \"" << error << "\"";
}

// Each case breaks one rule and expects the message for that rule. Some sit just past a limit:
// 1114112 is 0x110000, one above the last Unicode code point, and x=60 with width=10 reaches 70 on
// a page 64 wide. The NUL case passes its length, 20, because a plain literal would end at the NUL
// and leave only "common".
INSTANTIATE_TEST_SUITE_P(
    Cases, BMFontDataBad,
    ::testing::Values(
        BadFont{"empty", "", "text BMFont is read; this file's \"common\" line is missing"},
        BadFont{"no pages", "common lineHeight=20 pages=0\n" + kChar, "no \"page\" line"},
        BadFont{"no chars", kHead, "no \"char\" line"},
        BadFont{"truncated char line", kHead + "char id=65 x=0 y", "line 3: \"y\" is not an integer"},
        BadFont{"word for a number", kHead + "char id=abc x=0 y=0 width=1 height=1 xadvance=1\n",
                "line 3: \"id\" is not an integer"},
        BadFont{"number with junk", kHead + "char id=65 x=0 y=0 width=1x height=1 xadvance=1\n",
                "\"width\" is not an integer"},
        BadFont{"huge number", kHead + "char id=65 x=99999999999999999999 y=0 width=1 height=1 xadvance=1\n",
                "\"x\""},
        BadFont{"negative size", kHead + "char id=65 x=0 y=0 width=-4 height=4 xadvance=5\n",
                "char rectangle out of range"},
        BadFont{"outside the page", kHead + "char id=65 x=60 y=0 width=10 height=4 xadvance=5\n",
                "char lies outside its page"},
        BadFont{"char on a missing page", kHead + "char id=65 x=0 y=0 width=1 height=1 xadvance=1 page=3\n",
                "char on a page that does not exist"},
        BadFont{"code point too large", kHead + "char id=1114112 x=0 y=0 width=1 height=1 xadvance=1\n",
                "line 3: char id is not a code point"},
        BadFont{"zero line height", "common lineHeight=0 pages=1\npage id=0 file=a.png\n" + kChar,
                "\"lineHeight\" must be between"},
        BadFont{"page id out of range", "common lineHeight=20\npage id=99 file=a.png\n" + kChar,
                "page id out of range"},
        BadFont{"page given twice", kHead + "page id=0 file=b.png\n" + kChar, "page id given twice"},
        BadFont{"gap in pages", "common lineHeight=20\npage id=1 file=a.png\n" + kChar, "page 0 is missing"},
        BadFont{"page count mismatch", "common lineHeight=20 pages=2\npage id=0 file=a.png\n" + kChar,
                "declares 2 pages"},
        BadFont{"page path climbing out",
                "common lineHeight=20\npage id=0 file=\"../../etc/x.png\"\n" + kChar, "beside the font"},
        BadFont{"absolute page path", "common lineHeight=20\npage id=0 file=\"/etc/x.png\"\n" + kChar,
                "beside the font"},
        BadFont{"unterminated quote", "common lineHeight=20\npage id=0 file=\"\n" + kChar,
                "page without a \"file\""},
        BadFont{"second common", kHead + "common lineHeight=20\n" + kChar, "a second \"common\" line"},
        BadFont{"binary", std::string("common\0lineHeight=20", 20), "NUL"},
        BadFont{"too large", std::string(BMFontData::kMaxBytes + 1, ' '), "larger than"}),
    [](const ::testing::TestParamInfo<BadFont>& test) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "no
        // pages" becomes "no_pages". The cast to unsigned char is needed because isalnum is
        // undefined for negative values.
        std::string n = test.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The same font in its three forms gives the same data, down to every glyph and kerning.
TEST(BMFontData, TheThreeFormsReadAlike) {
    std::string error;
    BMFontData::Form form;
    // The optional third argument reports which form was recognised. It is checked as well as the
    // data, since equal data alone would not show that the intended reader ran.
    auto text = BMFontData::parse(readFixture("test.fnt"), &error, &form);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(form, BMFontData::Form::Text);
    const struct {
        const char* file;
        BMFontData::Form form;
    } others[] = {{"test-xml.fnt", BMFontData::Form::Xml}, {"test-binary.fnt", BMFontData::Form::Binary}};
    for (const auto& other : others) {
        auto font = BMFontData::parse(readFixture(other.file), &error, &form);
        ASSERT_TRUE(font) << other.file << ": " << error;
        EXPECT_EQ(form, other.form) << other.file;
        // The whole font is compared at once, so a field that one reader fills and another leaves
        // alone fails here, provided the type's equality covers it.
        EXPECT_EQ(*font, *text) << other.file;
    }
    EXPECT_EQ(text->glyph('B')->x, 10);
    EXPECT_EQ(text->glyph('B')->channel, 15);
    EXPECT_FALSE(text->packed);
}

TEST(BMFontData, ReadsTheChannelFieldsOfAPackedFont) {
    // The two chars name different channels, 4 and 2, where the fixture's glyph B has 15, all four
    // channel bits together.
    const std::string text =
        "common lineHeight=12 base=10 scaleW=32 scaleH=32 pages=1 packed=1 alphaChnl=1 redChnl=0 "
        "greenChnl=2 blueChnl=4\n"
        "page id=0 file=\"p.png\"\n"
        "char id=65 x=0 y=0 width=4 height=4 xadvance=5 chnl=4\n"
        "char id=66 x=0 y=0 width=4 height=4 xadvance=5 chnl=2\n";
    std::string error;
    auto font = BMFontData::parse(text, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_TRUE(font->packed);
    EXPECT_EQ(font->alphaChannel, 1);
    EXPECT_EQ(font->greenChannel, 2);
    EXPECT_EQ(font->blueChannel, 4);
    EXPECT_EQ(font->glyph('A')->channel, 4);
    EXPECT_TRUE(font->usesSingleChannels());

    // The binary form keeps "packed" in bit 7 of the common block's flags.
    std::string binary = readFixture("test-binary.fnt");
    // Finds the common block by its type byte 2 and its size 15, stored as four little-endian
    // bytes, then steps over those 5 bytes to the block's data. The length is given to std::string
    // because the pattern contains NULs.
    const std::size_t common = binary.find(std::string("\x02\x0f\x00\x00\x00", 5)) + 5;
    // The five 16-bit fields in front take bytes 0 to 9, so the flags are byte 10 and the alpha
    // channel's setting is byte 11. 0x80 sets bit 7 alone.
    binary[common + 10] = '\x80';
    binary[common + 11] = '\x03';
    auto packed = BMFontData::parse(binary, &error);
    ASSERT_TRUE(packed) << error;
    EXPECT_TRUE(packed->packed);
    EXPECT_EQ(packed->alphaChannel, 3);
}

// A type of its own, because a TEST_P runs for every instantiation of its fixture class; sharing
// BMFontDataBad would run both tables through both tests.
class BMFontFormBad : public ::testing::TestWithParam<BadFont> {};

TEST_P(BMFontFormBad, NamesTheFormAndTheFault) {
    const BadFont& c = GetParam();
    std::string error;
    EXPECT_FALSE(BMFontData::parse(c.text, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": got \"" << error << "\"";
}

// Both fixtures are read during static initialisation, before main, and serve as the undamaged
// originals that the helpers below copy and change.
const std::string kXml = readFixture("test-xml.fnt");
const std::string kBinary = readFixture("test-binary.fnt");

// Changes the first occurrence only. The text must be present: otherwise find gives npos and
// replace throws std::out_of_range.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
}
// Removes everything from the start of one marker to the end of the other, both included. Both
// must be present, with the second after the first.
std::string cut(std::string s, const std::string& from, const std::string& through) {
    const std::size_t a = s.find(from), b = s.find(through) + through.size();
    return s.erase(a, b - a);
}
// The binary fixture's blocks, each with its type byte and size, after the 4-byte header.
std::vector<std::string> blocksOf(const std::string& b) {
    std::vector<std::string> blocks;
    // A block needs at least 5 bytes, one for the type and four for the size, so the loop stops
    // when fewer are left.
    for (std::size_t at = 4; at + 5 <= b.size();) {
        std::uint32_t n = 0;
        // The size is little-endian, so it is built from its highest byte down: 0f 00 00 00 gives
        // 15. The cast stops bytes from 0x80 up from being sign-extended into the result.
        for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(b[at + 1 + i]);
        blocks.push_back(b.substr(at, 5 + n));
        at += 5 + n;
    }
    return blocks;
}
// The binary fixture with block `type` (1 info, 2 common, 3 pages, 4 chars) given a new size,
// or left out when the size is negative.
std::string withBlock(int type, long size) {
    std::string out = kBinary.substr(0, 4);
    // Each block is taken by value, since its size bytes may be overwritten below.
    for (std::string block : blocksOf(kBinary)) {
        if (block[0] == type) {
            if (size < 0) continue;
            // Only the declared size changes; the data keeps its length, so the two disagree. The
            // low byte goes first: 139 is written as 8b 00 00 00. The fixture's 7 chars of 20
            // bytes fill 140, which makes 139 one byte short of a whole number of chars.
            for (int i = 0; i < 4; ++i) block[1 + i] = static_cast<char>(size >> (8 * i));
        }
        out += block;
    }
    return out;
}

// The damage is placed by byte layout. Six bytes are the 4-byte header and two of a block header's
// five; the repeated common block is 5 header bytes and 15 of data, hence 20. For the char outside
// its page, the pattern is the id 0x41 in four bytes and then x in two: x becomes 0x3c, 60, and
// with A's width of 10 it passes the page's edge at 64.
INSTANTIATE_TEST_SUITE_P(
    Forms, BMFontFormBad,
    ::testing::Values(
        BadFont{"xml without common", replaced(kXml, "<common ", "<uncommon "),
                "XML BMFont is read; this file's <common> element is missing"},
        BadFont{"xml without chars", cut(kXml, "<chars", "</chars>"),
                "XML BMFont is read; this file has no <char> element"},
        BadFont{"xml cut short", kXml.substr(0, kXml.size() / 2), "XML BMFont, line"},
        BadFont{"xml word for a number", replaced(kXml, " x=\"10\"", " x=\"ten\""),
                "XML BMFont, line 11: <char> \"x\" is not an integer"},
        BadFont{"xml page climbing out", replaced(kXml, "file=\"test.png\"", "file=\"../test.png\""),
                "<page> page file must be a name beside the font"},
        BadFont{"xml of another kind", "<?xml version=\"1.0\"?><plist><dict/></plist>",
                "XML BMFont is read; this file's root element is <plist>, not <font>"},
        BadFont{"binary version 2", replaced(kBinary, "BMF\x03", "BMF\x02"),
                "binary BMFont version 3 is read; this file is version 2"},
        BadFont{"binary header only", "BMF", "cut short in its header"},
        BadFont{"binary cut in a block", kBinary.substr(0, kBinary.size() - 5), "runs past the end"},
        BadFont{"binary cut in a header", kBinary.substr(0, 6), "a block header cut short"},
        BadFont{"binary unknown block", kBinary + std::string("\x09\x00\x00\x00\x00", 5), "block type 9"},
        BadFont{"binary second common",
                kBinary + kBinary.substr(kBinary.find(std::string("\x02\x0f", 2)), 20),
                "a second common block"},
        BadFont{"binary ragged chars", withBlock(4, 139), "not a whole number of 20-byte chars"},
        BadFont{"binary short common", withBlock(2, 3), "common block: shorter than 15 bytes"},
        BadFont{"binary face without end", withBlock(1, 14), "info block: shorter than 15 bytes"},
        BadFont{"binary no chars", withBlock(4, -1), "binary BMFont is read; this file has no char block"},
        BadFont{"binary char outside its page",
                replaced(kBinary, std::string("\x41\0\0\0\0\0", 6), std::string("\x41\0\0\0\x3c\0", 6)),
                "binary BMFont, char 1 at byte"},
        BadFont{
            "something else", "GIF89a....",
            "not a BMFont (the text, XML and binary version 3 forms are read): it starts with \"GIF89a..\""}),
    [](const ::testing::TestParamInfo<BadFont>& test) {
        // Two descriptions that differ only in punctuation would become the same name here, and
        // GoogleTest refuses duplicates.
        std::string n = test.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace engine
