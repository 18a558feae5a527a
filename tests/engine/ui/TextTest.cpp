/*
 * Checks text nodes against a fixture font with known metrics. The size, hit and string checks
 * read the node back, while the colour check draws through a recording renderer and reads the
 * vertices. Each test builds its own UiScene first, since that adds the search path to the font.
 */
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/text/BitmapFont.h"

namespace engine::ui {
namespace {

// The fixture font is size 20 with a line height of 20; "A" advances 12, "1" 10.
TEST(Text, MeasuresItsStringAndScalesByFontSize) {
    test::UiScene ui;
    BitmapFont::purgeCache();
    Text* t = Text::create("A", "fonts/test.fnt");
    EXPECT_EQ(t->getContentSize(), Size(12, 20));
    t->setString("A\nA");
    EXPECT_EQ(t->getContentSize(), Size(12, 40));
    t->setFontSize(40);
    // Size 40 is twice the fixture's 20, so 12 by 40 becomes 24 by 80; the point (23, 79) lies
    // just inside that corner.
    EXPECT_EQ(t->getContentSize(), Size(24, 80));
    EXPECT_TRUE(t->hitTest(t->convertToWorldSpace({23, 79})));
    EXPECT_EQ(t->getDumpText(), "A\nA");

    TextBMFont* b = TextBMFont::create("11", "fonts/test.fnt");
    EXPECT_STREQ(b->getTypeName(), "TextBMFont");
    EXPECT_EQ(b->getString(), "11");
    EXPECT_EQ(b->getContentSize(), Size(20, 20));
    b->setString("");
    EXPECT_EQ(b->getContentSize(), Size(0, 0));
    EXPECT_NE(dynamic_cast<Text*>(b), nullptr) << "a bitmap-font text is a text";
}

TEST(Text, UsesTheDefaultFontWhenNoneIsNamed) {
    test::UiScene ui;
    Text::setDefaultFontName("fonts/test.fnt");
    Text* t = Text::create();
    t->setString("1");
    EXPECT_EQ(t->getFontName(), "fonts/test.fnt");
    EXPECT_EQ(t->getContentSize(), Size(10, 20));
    // The default name is static and outlives the scene, so it is cleared for later tests.
    Text::setDefaultFontName("");
}

TEST(Text, DrawsInItsTextColourTimesItsColour) {
    test::UiScene ui;
    Text* t = Text::create("1", "fonts/test.fnt");
    t->setTextColor(Color4B(255, 255, 0, 255));
    t->setColor(Color3B(255, 0, 255));
    t->setOpacity(51);
    test::RecordingRenderer r;
    t->visit(&r, AffineTransform::identity());
    ASSERT_EQ(r.batches.size(), 1u);
    // Channel by channel: 255 * 255 / 255 = 255, 255 * 0 and 0 * 255 give 0, and the opacity 51
    // becomes the alpha.
    EXPECT_EQ(r.batches[0].vertices[0].color, Color4B(255, 0, 0, 51));
}

}  // namespace
}  // namespace engine::ui
