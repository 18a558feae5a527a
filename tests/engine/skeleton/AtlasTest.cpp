/*
 * Feeds atlas text to the parser and checks both the regions it yields and the texts it must
 * refuse. Good input is compared with known pixel sizes and the texture coordinates derived from
 * them. Bad input has to give a null atlas together with a log line that names the reason, so
 * those tests capture the log around the parse. Tests that may have made an atlas empty the
 * autorelease pool at the end, so nothing is carried into the next one.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/skeleton/Atlas.h"

using namespace engine;

namespace {

RefPtr<Atlas> parse(const std::string& text) {
    return Atlas::createFromText(text, "", false, "test.atlas");
}

TEST(AtlasTest, ReadsPagesRegionsAndTextureCoordinates) {
    RefPtr<Atlas> atlas = parse(readTestFile("tiny.atlas"));
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getPages().size(), 1u);
    EXPECT_EQ(atlas->getPages()[0].name, "tiny.png");
    EXPECT_EQ(atlas->getPages()[0].width, 64);
    EXPECT_EQ(atlas->getPages()[0].height, 32);
    ASSERT_EQ(atlas->getRegions().size(), 5u);

    const AtlasRegion* arm = atlas->findRegion("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->x, 10);
    EXPECT_EQ(arm->width, 4);
    EXPECT_EQ(arm->height, 16);
    // Texture coordinates are pixel edges divided by the page size: x from 10 to 14 on a page 64
    // wide, y from 0 to 16 on one 32 high.
    EXPECT_FLOAT_EQ(arm->u, 10.0f / 64);
    EXPECT_FLOAT_EQ(arm->u2, 14.0f / 64);
    EXPECT_FLOAT_EQ(arm->v, 0);
    EXPECT_FLOAT_EQ(arm->v2, 16.0f / 32);

    // A rotated region covers height x width pixels of the page.
    const AtlasRegion* hat = atlas->findRegion("hat");
    ASSERT_NE(hat, nullptr);
    EXPECT_TRUE(hat->rotate);
    EXPECT_FLOAT_EQ(hat->u2, 36.0f / 64);
    EXPECT_FLOAT_EQ(hat->v2, 8.0f / 32);

    const AtlasRegion* trimmed = atlas->findRegion("trimmed");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->originalWidth, 10);
    EXPECT_EQ(trimmed->offsetY, 2);
    EXPECT_EQ(atlas->findRegion("missing"), nullptr);
    AutoreleasePool::getInstance().clear();
}

TEST(AtlasTest, DefaultsOriginalSizeAndAcceptsSeveralPagesAndCrLf) {
    // The first page ends its lines with CR LF and the second with LF alone; the blank line
    // between them closes the first page.
    RefPtr<Atlas> atlas = parse(
        "a.png\r\nsize: 8,8\r\none\r\n  xy: 0, 0\r\n  size: 8, 8\r\n\r\n"
        "b.png\nsize: 16,4\nformat: RGBA8888\ntwo\n  xy: 4,0\n  size: 12,4\n  split: 1,1,1,1\n");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->getPages().size(), 2u);
    const AtlasRegion* two = atlas->findRegion("two");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->page, 1);
    // Region two has no orig line, so its original size falls back to the packed 12 x 4.
    EXPECT_EQ(two->originalWidth, 12);
    EXPECT_EQ(two->originalHeight, 4);
    EXPECT_FALSE(two->rotate);
    AutoreleasePool::getInstance().clear();
}

struct BadAtlas {
    const char* what;
    const char* text;
    // A part of the expected log line, enough to tell which check refused the text.
    const char* logged;
};

class AtlasRejects : public ::testing::TestWithParam<BadAtlas> {};

TEST_P(AtlasRejects, WithALogLineAndNoAtlas) {
    // Has to exist before the parse, so that it sees the messages.
    LogCapture logs;
    RefPtr<Atlas> atlas = parse(GetParam().text);
    EXPECT_FALSE(atlas);
    EXPECT_TRUE(logs.containsSubstring(GetParam().logged)) << (logs.lines().empty() ? "" : logs.lines()[0]);
    AutoreleasePool::getInstance().clear();
}

// The expected words tell which check must refuse the text. The rotated region would fit its 8 x 4
// page unturned, but turned it covers 2 x 6 pixels, and 6 is more than 4. In the huge case x +
// width exceeds 32 bits and would wrap to -2, which a plain sum would take for a fit. The offset
// case needs 1 + 4 = 5 pixels of an original width of 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtlasRejects,
    ::testing::Values(
        BadAtlas{"empty", "", "no page"},
        BadAtlas{"property first", "size: 4,4\n", "property before any page"},
        BadAtlas{"page without size", "p.png\nr\n  xy: 0,0\n  size: 1,1\n", "no size line"},
        BadAtlas{"truncated region", "p.png\nsize: 4,4\nr\n  xy: 0,0\n", "has no size"},
        BadAtlas{"word for a number", "p.png\nsize: 4,4\nr\n  xy: a,0\n  size: 1,1\n", "bad xy"},
        BadAtlas{"one number for two", "p.png\nsize: 4\n", "bad page size"},
        BadAtlas{"trailing junk", "p.png\nsize: 4,4\nr\n  xy: 0,0x\n  size: 1,1\n", "bad xy"},
        BadAtlas{"outside the page", "p.png\nsize: 4,4\nr\n  xy: 2,0\n  size: 3,1\n", "outside"},
        BadAtlas{"rotated outside", "p.png\nsize: 8,4\nr\n  rotate: true\n  xy: 0,0\n  size: 6,2\n",
                 "outside"},
        BadAtlas{"huge coordinates do not wrap",
                 "p.png\nsize: 4,4\nr\n  xy: 2147483647,0\n  size: 2147483647,1\n", "outside"},
        BadAtlas{"negative xy", "p.png\nsize: 4,4\nr\n  xy: -1,0\n  size: 1,1\n", "outside"},
        BadAtlas{"number too big", "p.png\nsize: 99999999999,4\n", "bad page size"},
        BadAtlas{"page too big", "p.png\nsize: 100000,4\n", "out of range"},
        BadAtlas{"offset does not hold it",
                 "p.png\nsize: 8,8\nr\n  xy: 0,0\n  size: 4,4\n  orig: 4,4\n  offset: 1,0\n", "offset"},
        BadAtlas{"rotate word", "p.png\nsize: 4,4\nr\n  rotate: maybe\n", "rotate must be"},
        BadAtlas{"twice the same region", "p.png\nsize: 4,4\nr\n  xy: 0,0\n  size: 1,1\nr\n", "used twice"},
        BadAtlas{"page climbs out of its folder", "../secret.png\nsize: 4,4\n", "plain file name"},
        BadAtlas{"zero-sized region", "p.png\nsize: 4,4\nr\n  xy: 0,0\n  size: 0,1\n", "outside"}));

TEST(AtlasTest, EveryTruncationFailsCleanlyOrParses) {
    std::string text = readTestFile("tiny.atlas");
    LogCapture logs;
    // The loop stops short of the full length, so each text has lost at least its last character.
    for (std::size_t n = 0; n < text.size(); ++n) {
        RefPtr<Atlas> atlas = parse(text.substr(0, n));
        if (atlas) {
            // A cut at a region boundary is a shorter, valid atlas.
            EXPECT_LE(atlas->getRegions().size(), 5u);
            // A region cut off before its size must not turn up with a width of zero.
            for (const auto& r : atlas->getRegions()) EXPECT_GT(r.width, 0);
        }
    }
    AutoreleasePool::getInstance().clear();
}

TEST(AtlasTest, RefusesTextOverTheSizeCap) {
    LogCapture logs;
    // The 16 bytes of header come on top of a full cap's worth of newlines, which puts the text 16
    // bytes over the limit.
    std::string text = "p.png\nsize: 4,4\n" + std::string(Atlas::kMaxBytes, '\n');
    EXPECT_FALSE(parse(text));
    EXPECT_TRUE(logs.containsSubstring("larger than"));
}

TEST(AtlasTest, MissingFileIsALogLine) {
    LogCapture logs;
    EXPECT_EQ(Atlas::createFromFile("no/such.atlas"), nullptr);
    EXPECT_TRUE(logs.containsSubstring("cannot read no/such.atlas"));
}

}  // namespace
