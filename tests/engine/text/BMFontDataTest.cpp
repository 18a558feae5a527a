#include "engine/text/BMFontData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace engine {
namespace {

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
    EXPECT_EQ(font->kerning('A', 'B'), -2);
    EXPECT_EQ(font->kerning('B', 'A'), 0);
    EXPECT_EQ(font->glyph('Z'), nullptr);
}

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

struct BadFont {
    const char* what;
    std::string text;
    const char* reason;  // part of the error text
};

const std::string kHead =
    "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
    "page id=0 file=\"a.png\"\n";
const std::string kChar = "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0\n";

class BMFontDataBad : public ::testing::TestWithParam<BadFont> {};

TEST_P(BMFontDataBad, GivesAClearErrorWithoutACrash) {
    const BadFont& c = GetParam();
    std::string error;
    auto font = BMFontData::parse(c.text, &error);
    EXPECT_FALSE(font) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": got \"" << error << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BMFontDataBad,
    ::testing::Values(
        BadFont{"empty", "", "no \"common\" line"},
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
        std::string n = test.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace engine
