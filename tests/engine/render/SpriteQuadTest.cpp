/*
 * Checks the geometry, texture coordinates and vertex colours that a sprite hands to the renderer.
 * Each geometry test builds a sprite on one shared 128 x 64 texture, sets its transform or frame,
 * lets `quadOf` fill four vertices in world space and compares them with numbers worked out by
 * hand. The y axis points up in world space, while texture v runs down. The last tests leave the
 * quad aside and cover creation by file or frame name, names that are not found, and the size of a
 * colour layer.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"

using namespace engine;

namespace {

// Holds the texture through a counted reference for the length of one test, so sprites, frames and
// the comparisons with `texture_.get()` can use the raw pointer freely inside the body.
class SpriteQuadTest : public ::testing::Test {
protected:
    // The sides are powers of two, so the texture coordinates tested below, such as 32/128 = 0.25
    // and 48/64 = 0.75, are exact in a float.
    void SetUp() override {
        texture_ = Texture2D::createWithSurface(rendertest::solidSurface(128, 64, {255, 255, 255, 255}), "t");
    }
    // The pool is cleared after the fixture has let go of its own reference, so what one test
    // autoreleased does not stay around for the next.
    void TearDown() override {
        texture_.reset();
        AutoreleasePool::getInstance().clear();
    }
    // A sprite showing a `w` x `h` piece of the texture, at the origin of the world.
    Sprite* plain(float w, float h) {
        Sprite* s = Sprite::createWithTexture(texture_.get());
        s->setTextureRect(Rect(0, 0, w, h));
        return s;
    }
    // The cast is unchecked, so `n` has to be a Sprite. The corners come out as 0 bottom-left, 1
    // bottom-right, 2 top-left, 3 top-right, and passing the node-to-world transform makes them
    // include every ancestor's transform.
    static void quadOf(Node* n, Vertex out[4]) {
        static_cast<Sprite*>(n)->fillQuad(n->getNodeToWorldTransform(), out);
    }
    RefPtr<Texture2D> texture_;
};

// A failure is reported at these lines and not at the caller's, so `which` is what tells the
// corners apart. The tolerance absorbs float rounding from rotation and skew.
void expectCorner(const Vertex& v, float x, float y, const char* which) {
    EXPECT_NEAR(v.x, x, 1e-3) << which;
    EXPECT_NEAR(v.y, y, 1e-3) << which;
}

// With the default anchor in the middle, half the size lies on each side of the position: x runs
// from 200 - 50 to 200 + 50, y from 300 - 25 to 300 + 25.
TEST_F(SpriteQuadTest, CentredAnchorAroundThePosition) {
    Sprite* s = plain(100, 50);
    s->setPosition(200, 300);
    Vertex q[4];
    quadOf(s, q);
    expectCorner(q[0], 150, 275, "bottom-left");
    expectCorner(q[1], 250, 275, "bottom-right");
    expectCorner(q[2], 150, 325, "top-left");
    expectCorner(q[3], 250, 325, "top-right");
}

// The anchor is a fraction of the size. At (1, 0) the whole width lies left of x = 200 and the
// whole height above y = 300, which gives 100..200 by 300..350.
TEST_F(SpriteQuadTest, AnchorAtTheCornerPutsThatCornerOnThePosition) {
    Sprite* s = plain(100, 50);
    s->setAnchorPoint({1, 0});
    s->setPosition(200, 300);
    Vertex q[4];
    quadOf(s, q);
    expectCorner(q[0], 100, 300, "bottom-left");
    expectCorner(q[3], 200, 350, "top-right");
}

// Relative to the centre the turn maps (x, y) to (y, -x), so the bottom-left corner (-50, -25)
// goes to (-25, +50), which is (175, 350) in the world.
TEST_F(SpriteQuadTest, PositiveRotationTurnsClockwise) {
    Sprite* s = plain(100, 50);
    s->setPosition(200, 300);
    s->setRotation(90);
    Vertex q[4];
    quadOf(s, q);
    // A quarter turn clockwise takes the top-right corner (+50, +25) to (+25, -50).
    expectCorner(q[3], 225, 250, "top-right");
    expectCorner(q[0], 175, 350, "bottom-left");
    expectCorner(q[1], 175, 250, "bottom-right");
}

TEST_F(SpriteQuadTest, ScaleAndSkewAboutTheAnchor) {
    Sprite* s = plain(100, 50);
    s->setAnchorPoint({0, 0});
    s->setScale(2, 3);
    Vertex q[4];
    quadOf(s, q);
    expectCorner(q[3], 200, 150, "scaled top-right");

    // A skew of 45 degrees moves a point sideways by its height times tan 45 = 1. The bottom edge
    // at height 0 stays put, and the top-left corner at height 50 moves 50 to the right.
    Sprite* k = plain(100, 50);
    k->setAnchorPoint({0, 0});
    k->setSkewX(45);
    quadOf(k, q);
    expectCorner(q[1], 100, 0, "skewed bottom-right");
    expectCorner(q[2], 50, 50, "skewed top-left");
}

// The parent's scale acts on the child's position as well as its size: the near corner is 1000 +
// 0.5 * 100 = 1050, the far one 1000 + 0.5 * 200 = 1100.
TEST_F(SpriteQuadTest, ParentTransformApplies) {
    Node* parent = Node::create();
    parent->setPosition(1000, 500);
    parent->setScale(0.5f);
    Sprite* s = plain(100, 50);
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 100);
    parent->addChild(s);
    Vertex q[4];
    quadOf(s, q);
    expectCorner(q[0], 1050, 550, "bottom-left");
    expectCorner(q[3], 1100, 575, "top-right");
}

TEST_F(SpriteQuadTest, TrimmedFrameSitsAtItsOffsetInsideTheOriginalSize) {
    // A 40x20 image trimmed out of a 100x50 one, its centre 10 right and 5 down of the original's.
    SpriteFrame* f = SpriteFrame::create(texture_.get(), Rect(0, 0, 40, 20), false, {10, -5}, {100, 50});
    Sprite* s = Sprite::createWithSpriteFrame(f);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(100, 50));
    s->setAnchorPoint({0, 0});
    Vertex q[4];
    quadOf(s, q);
    // The left edge is (100 - 40) / 2 + 10 = 40 and the bottom edge (50 - 20) / 2 - 5 = 10. The
    // content size stays that of the original, so the anchor refers to 100 x 50 and not to the
    // trimmed piece.
    expectCorner(q[0], 40, 10, "bottom-left");
    expectCorner(q[3], 80, 30, "top-right");

    // Flipping mirrors the trimmed image inside the original area.
    s->setFlippedX(true);
    s->setFlippedY(true);
    quadOf(s, q);
    // A flip negates the offset on its axis: 30 - 10 = 20 from the left and 15 + 5 = 20 from the
    // bottom.
    expectCorner(q[0], 20, 20, "flipped bottom-left");
    expectCorner(q[3], 60, 40, "flipped top-right");
}

TEST_F(SpriteQuadTest, TextureCoordinatesOfPlainAndFlippedFrames) {
    Sprite* s = Sprite::createWithTexture(texture_.get());
    s->setTextureRect(Rect(32, 16, 64, 32));
    Vertex q[4];
    quadOf(s, q);
    // v runs down from the texture's top row: the sprite's bottom samples the rect's lower edge.
    EXPECT_FLOAT_EQ(q[0].u, 0.25f);
    EXPECT_FLOAT_EQ(q[0].v, 0.75f);
    EXPECT_FLOAT_EQ(q[3].u, 0.75f);
    EXPECT_FLOAT_EQ(q[3].v, 0.25f);
    s->setFlippedX(true);
    quadOf(s, q);
    EXPECT_FLOAT_EQ(q[0].u, 0.75f);
    EXPECT_FLOAT_EQ(q[0].v, 0.75f);
    // The horizontal flip is undone first, so that this step shows the vertical flip exchanging
    // only the v values.
    s->setFlippedX(false);
    s->setFlippedY(true);
    quadOf(s, q);
    EXPECT_FLOAT_EQ(q[0].u, 0.25f);
    EXPECT_FLOAT_EQ(q[0].v, 0.25f);
}

TEST_F(SpriteQuadTest, RotatedFrameSamplesTheQuarterTurnedRegion) {
    // A 30x40 image stored turned a quarter clockwise covers 40x30 pixels of the texture at (10, 20).
    SpriteFrame* f = SpriteFrame::create(texture_.get(), Rect(10, 20, 30, 40), true);
    Sprite* s = Sprite::createWithSpriteFrame(f);
    EXPECT_EQ(s->getContentSize(), Size(30, 40));
    Vertex q[4];
    quadOf(s, q);
    // The frame's rect gives the upright size, so width and height trade places in the texture:
    // right is 10 + 40 = 50 and bottom is 20 + 30 = 50, each divided by the texture's side.
    const float l = 10 / 128.f, r = 50 / 128.f, t = 20 / 64.f, b = 50 / 64.f;
    EXPECT_FLOAT_EQ(q[0].u, l);  // bottom-left: the region's top-left
    EXPECT_FLOAT_EQ(q[0].v, t);
    EXPECT_FLOAT_EQ(q[1].u, l);  // bottom-right: the region's bottom-left
    EXPECT_FLOAT_EQ(q[1].v, b);
    EXPECT_FLOAT_EQ(q[2].u, r);  // top-left: the region's top-right
    EXPECT_FLOAT_EQ(q[2].v, t);
    EXPECT_FLOAT_EQ(q[3].u, r);
    EXPECT_FLOAT_EQ(q[3].v, b);
    // The drawn quad still has the image's upright size.
    EXPECT_NEAR(q[3].x - q[0].x, 30, 1e-3);
    EXPECT_NEAR(q[3].y - q[0].y, 40, 1e-3);
}

TEST_F(SpriteQuadTest, ColourAndDisplayedOpacityGoOnEveryCorner) {
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    Sprite* s = plain(10, 10);
    s->setColor({200, 100, 50});
    s->setOpacity(128);
    parent->addChild(s);
    Vertex q[4];
    quadOf(s, q);
    for (const Vertex& v : q) {
        EXPECT_EQ(v.color.r, 200);
        EXPECT_EQ(v.color.g, 100);
        EXPECT_EQ(v.color.b, 50);
        EXPECT_EQ(v.color.a, s->getDisplayedOpacity());
    }
    // Comparing alpha with the displayed opacity would also hold without any cascade. This line
    // proves that the parent's 128 lowers the sprite's own 128. The colour channels above stay at
    // their set values, not multiplied by alpha.
    EXPECT_LT(s->getDisplayedOpacity(), 128);
}

TEST_F(SpriteQuadTest, SettingAFrameOrTextureResetsSizeAndOffset) {
    SpriteFrame* trimmed =
        SpriteFrame::create(texture_.get(), Rect(0, 0, 40, 20), false, {10, -5}, {100, 50});
    Sprite* s = Sprite::createWithSpriteFrame(trimmed);
    s->setTexture(texture_.get());
    EXPECT_EQ(s->getContentSize(), Size(128, 64));
    EXPECT_EQ(s->getSpriteFrame(), nullptr);
    s->setAnchorPoint({0, 0});
    Vertex q[4];
    quadOf(s, q);
    // Had the old frame's offset of (10, -5) survived, this corner would be at (10, -5) and not at
    // the origin.
    expectCorner(q[0], 0, 0, "whole texture bottom-left");
    expectCorner(q[3], 128, 64, "whole texture top-right");
}

TEST_F(SpriteQuadTest, UnknownNamesGiveNullOrLeaveTheSpriteAlone) {
    rendertest::TempAssets assets;
    LogCapture log;
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_TRUE(log.contains("engine: image not found: missing.png"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no/such"), nullptr);
    EXPECT_TRUE(log.contains("engine: sprite frame not found: no/such"));

    // The setters differ from the factories on an unknown name: there is a sprite already, and it
    // keeps its texture and size.
    Sprite* s = Sprite::createWithTexture(texture_.get());
    s->setSpriteFrame("no/such");
    s->setTexture("missing.png");
    EXPECT_EQ(s->getTexture(), texture_.get());
    EXPECT_EQ(s->getContentSize(), Size(128, 64));
}

TEST_F(SpriteQuadTest, SpriteFromFileAndFromFrameName) {
    rendertest::TempAssets assets;
    assets.writePng("hero.png", rendertest::solidSurface(20, 10, {1, 2, 3, 255}));
    Sprite* s = Sprite::create("hero.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));

    SpriteFrameCache::getInstance().addSpriteFrame(SpriteFrame::create(texture_.get(), Rect(0, 0, 8, 4)),
                                                   "hero/idle");
    Sprite* f = Sprite::createWithSpriteFrameName("hero/idle");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getContentSize(), Size(8, 4));
    // Both caches are singletons that this fixture's TearDown does not empty, so the test removes
    // its own entries before other tests can find them.
    SpriteFrameCache::getInstance().removeSpriteFrames();
    TextureCache::getInstance().removeAllTextures();
}

TEST_F(SpriteQuadTest, LayerColorIsOneSolidQuadOfItsSize) {
    LayerColor* layer = LayerColor::create({10, 20, 30, 128}, 300, 200);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getContentSize(), Size(300, 200));
    // Without a width and height the layer comes out at 1920 x 1080.
    EXPECT_EQ(LayerColor::create({0, 0, 0, 255})->getContentSize(), Size(1920, 1080));
}

}  // namespace
