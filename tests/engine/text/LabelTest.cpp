/*
 * Labels are built from a small fixture font whose metrics are known, so sizes, glyph positions
 * and texture coordinates can be worked out by hand. Layout is read straight from the label, while
 * drawing goes through visit() into a renderer that only records what it is given. The rest covers
 * missing fonts, broken UTF-8 and the printf-style formatString.
 */
#include "engine/text/Label.h"

#include <gtest/gtest.h>

#include "engine/base/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/testing/Harness.h"
#include "engine/text/StringFormat.h"

namespace engine {
namespace {

// Stands in for a real renderer and draws nothing. It copies the vertices, four to a quad, so a
// test can look at them after visit() has returned, whatever the label does with its own buffer.
class RecordingRenderer : public Renderer {
public:
    struct Batch {
        const Texture2D* texture;
        std::vector<Vertex> vertices;
    };
    const char* name() const override { return "recording"; }
    void setDesignSize(Size) override {}
    void beginFrame(Color4B) override {}
    void drawQuads(Texture2D* t, const Vertex* v, int quads, BlendMode) override {
        batches.push_back({t, std::vector<Vertex>(v, v + quads * 4)});
    }
    void endFrame() override {}
    std::vector<Batch> batches;
};

class LabelTest : public ::testing::Test {
protected:
    // The font cache is shared between labels, so it is emptied before and after each test;
    // otherwise a font loaded by one test could serve the next, and what gets loaded or logged
    // would depend on test order.
    void SetUp() override {
        FileUtils::getInstance().addSearchPath(std::string(KOBAR_SOURCE_DIR) + "/tests/data", true);
        BitmapFont::purgeCache();
    }
    void TearDown() override { BitmapFont::purgeCache(); }
    Harness harness;
};

// Fixture metrics: line height 20; "A" advances 12 (drawn 1..11), "B" 11 (drawn 1..10), kerning A-B -2.
TEST_F(LabelTest, ContentSizeCountsLinesAndTheWidestLine) {
    // Height is 20 for each line, empty ones included: "A\n\nA" is 3 lines and 60 high, and a
    // newline at the end still opens a second line. The empty string has no lines and no size.
    const struct {
        const char* text;
        Size size;
        int lines;
    } cases[] = {
        {"", {0, 0}, 0},        {"A", {12, 20}, 1},      {"AB", {21, 20}, 1},  // 12 - 2 + 11
        {"AB\nA", {21, 40}, 2}, {"A\n\nA", {12, 60}, 3}, {"A\n", {12, 40}, 2},
        {"A?A", {24, 20}, 1},  // a glyph the font lacks takes no room
    };
    for (const auto& c : cases) {
        Label* l = Label::createWithBMFont("fonts/test.fnt", c.text);
        EXPECT_EQ(l->getContentSize(), c.size) << "\"" << c.text << "\"";
        EXPECT_EQ(l->getStringNumLines(), c.lines) << "\"" << c.text << "\"";
    }
}

TEST_F(LabelTest, AlignsEachLineInTheWidestOne) {
    Label* l = Label::createWithBMFont("fonts/test.fnt", "AB\nA", TextHAlignment::LEFT);
    ASSERT_EQ(l->getGlyphs().size(), 3u);
    // Line 1 is on top: its glyphs' tops sit at 40 - yoffset 2.
    EXPECT_FLOAT_EQ(l->getGlyphs()[0].quad.getMaxY(), 38);
    EXPECT_FLOAT_EQ(l->getGlyphs()[0].quad.getMinX(), 1);
    EXPECT_FLOAT_EQ(l->getGlyphs()[1].quad.getMinX(), 11);  // 12 - 2 + 1
    // The second line's top is at 20, and the yoffset of 2 brings its glyph down to 18.
    EXPECT_FLOAT_EQ(l->getGlyphs()[2].quad.getMaxY(), 18);
    EXPECT_FLOAT_EQ(l->getGlyphs()[2].quad.getMinX(), 1);
    l->setAlignment(TextHAlignment::CENTER);
    // The widest line is 21 and this one 12, leaving 9 spare: half of it, 4.5, goes on the left
    // when centred and all 9 when aligned right.
    EXPECT_FLOAT_EQ(l->getGlyphs()[2].quad.getMinX(), 1 + 4.5f);
    l->setAlignment(TextHAlignment::RIGHT);
    EXPECT_FLOAT_EQ(l->getGlyphs()[2].quad.getMinX(), 1 + 9);
    // The widest line has no spare room, so alignment never moves it.
    EXPECT_FLOAT_EQ(l->getGlyphs()[0].quad.getMinX(), 1);
}

TEST_F(LabelTest, DrawsOneQuadPerGlyphInOneBatch) {
    Label* l = Label::createWithBMFont("fonts/test.fnt", "+10");
    l->setAnchorPoint({0, 0});
    l->setColor(Color3B::yellow());
    RecordingRenderer r;
    l->visit(&r, AffineTransform::identity());
    ASSERT_EQ(r.batches.size(), 1u);
    // Three glyphs of four vertices each.
    ASSERT_EQ(r.batches[0].vertices.size(), 12u);
    ASSERT_NE(r.batches[0].texture, nullptr);
    const Vertex* plus = r.batches[0].vertices.data();
    // "+" is the 8x8 cell at (20, 0) of the 64x64 page; v runs down from the top of the page.
    EXPECT_FLOAT_EQ(plus[0].u, 20.0f / 64);
    // Vertex 0 is the quad's lower left corner and vertex 3 its upper right, so vertex 0 has the
    // larger v.
    EXPECT_FLOAT_EQ(plus[0].v, 8.0f / 64);
    EXPECT_FLOAT_EQ(plus[3].u, 28.0f / 64);
    EXPECT_FLOAT_EQ(plus[3].v, 0);
    EXPECT_EQ(plus[0].color, Color4B(255, 255, 0, 255));
}

TEST_F(LabelTest, OpacityAndColourCascadeFromTheParent) {
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    Label* l = Label::createWithBMFont("fonts/test.fnt", "A");
    Node* child = Node::create();
    l->addChild(child);
    parent->addChild(l);
    // Set after the tree is built, so the values have to travel down to nodes already attached.
    parent->setOpacity(128);
    parent->setColor(Color3B{255, 0, 0});
    EXPECT_EQ(l->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "labels cascade to their own children";
    RecordingRenderer r;
    parent->visit(&r, AffineTransform::identity());
    ASSERT_EQ(r.batches.size(), 1u);
    EXPECT_EQ(r.batches[0].vertices[0].color, Color4B(255, 0, 0, 128));
}

TEST_F(LabelTest, AMissingFontKeepsTheTextAndLogsOnce) {
    Label* a = Label::createWithBMFont("fonts/none.fnt", "12");
    Label* b = Label::createWithBMFont("fonts/none.fnt", "34");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getString(), "12");
    EXPECT_EQ(b->getContentSize(), Size(0, 0));
    // Two labels asked for the same missing font, yet the log has one line.
    EXPECT_EQ(harness.log().count("engine: cannot open font fonts/none.fnt"), 1);
    RecordingRenderer r;
    a->visit(&r, AffineTransform::identity());
    EXPECT_TRUE(r.batches.empty());
    EXPECT_FALSE(a->setBMFontFilePath("fonts/none.fnt"));
}

TEST_F(LabelTest, MalformedUtf8IsSkippedNotFatal) {
    // Holds a two-byte lead with no continuation, a byte that is never valid, and a three-byte
    // sequence cut after two. "B" is a separate literal because it is a hex digit and would
    // otherwise be read as part of the \x82 escape.
    Label* l = Label::createWithBMFont("fonts/test.fnt", std::string("A\xC3") + "\xFF\xE2\x82" + "B");
    EXPECT_EQ(l->getGlyphs().size(), 2u);
    EXPECT_EQ(l->getDumpText(), l->getString());
}

TEST(StringFormat, FormatsTheGameFormats) {
    EXPECT_EQ(formatString("%d", 1250), "1250");
    EXPECT_EQ(formatString("+%d", 4), "+4");
    EXPECT_EQ(formatString("%d-%d", 2, 3), "2-3");
    // Long enough to show that the result is not cut to a small fixed buffer.
    EXPECT_EQ(formatString("%s", std::string(1000, 'x').c_str()).size(), 1000u);
    EXPECT_EQ(formatString("%s", ""), "");
}

}  // namespace
}  // namespace engine
