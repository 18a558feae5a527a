#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;
using rendertest::pixelAt;

namespace {

constexpr Color4B kClear{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

bool near(Color4B a, Color4B b, int tolerance = 3) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

#define EXPECT_PIXEL(surface, x, y, colour)                                                      \
    EXPECT_TRUE(near(pixelAt(surface, x, y), colour))                                            \
        << "pixel (" << (x) << "," << (y) << ") is " << str(pixelAt(surface, x, y)) << ", want " \
        << str(colour)

class OffscreenTest : public ::testing::Test {
protected:
    void TearDown() override { AutoreleasePool::getInstance().clear(); }
    static void draw(Renderer& r, Node* root) {
        r.beginFrame(kClear);
        root->visit(&r, AffineTransform::identity());
        r.endFrame();
    }
};

TEST_F(OffscreenTest, AQuadLandsWhereDesignSpaceSaysWithYUp) {
    OffscreenRenderer r(480, 270);  // a quarter of 1920 x 1080 on each axis
    RefPtr<Node> root = Node::create();
    LayerColor* red = LayerColor::create(kRed, 400, 200);
    red->setPosition(200, 100);  // design (200..600, 100..300): near the bottom of the screen
    root->addChild(red);
    draw(r, root.get());
    SDL_Surface* s = r.surface();
    // Pixels: x 50..150, rows counted from the top 270-75=195 .. 270-25=245.
    EXPECT_PIXEL(s, 100, 220, kRed);
    EXPECT_PIXEL(s, 51, 244, kRed);
    EXPECT_PIXEL(s, 149, 196, kRed);
    EXPECT_PIXEL(s, 100, 50, kClear);  // the same x near the top stays clear
    EXPECT_PIXEL(s, 48, 220, kClear);
    EXPECT_PIXEL(s, 152, 220, kClear);
    EXPECT_PIXEL(s, 100, 193, kClear);
    EXPECT_PIXEL(s, 100, 247, kClear);
}

TEST_F(OffscreenTest, FourByThreeFrameShowsTheWholeDesignAreaStretched) {
    Director* director = Director::getInstance();
    director->setDesignResolutionSize(1920, 1080);
    director->setFrameSize(1440, 1080);
    EXPECT_LT(director->getScaleX(), director->getScaleY());
    EXPECT_EQ(director->getVisibleSize(), Size(1920, 1080));

    OffscreenRenderer r(400, 300);
    RefPtr<Node> root = Node::create();
    root->addChild(LayerColor::create(kRed, 1920, 1080));
    // A marker in each corner of the design area: all four must be on screen.
    const Vec2 corners[4] = {{0, 0}, {1880, 0}, {0, 1040}, {1880, 1040}};
    for (Vec2 c : corners) {
        LayerColor* m = LayerColor::create(kGreen, 40, 40);
        m->setPosition(c);
        root->addChild(m);
    }
    draw(r, root.get());
    SDL_Surface* s = r.surface();
    EXPECT_PIXEL(s, 0, 0, kGreen);
    EXPECT_PIXEL(s, 399, 0, kGreen);
    EXPECT_PIXEL(s, 0, 299, kGreen);
    EXPECT_PIXEL(s, 399, 299, kGreen);
    // The marker is 40 design points square but squeezed more across than down.
    EXPECT_PIXEL(s, 6, 9, kGreen);
    EXPECT_PIXEL(s, 10, 9, kRed);
    // No border anywhere: every pixel of the edges is drawn.
    for (int x = 0; x < 400; ++x) {
        ASSERT_FALSE(near(pixelAt(s, x, 0), kClear)) << x;
        ASSERT_FALSE(near(pixelAt(s, x, 299), kClear)) << x;
    }
    for (int y = 0; y < 300; ++y) {
        ASSERT_FALSE(near(pixelAt(s, 0, y), kClear)) << y;
        ASSERT_FALSE(near(pixelAt(s, 399, y), kClear)) << y;
    }
    director->setFrameSize(1920, 1080);
}

// Quadrants of an upright 40 x 20 image: top-left red, top-right green, bottom-left blue,
// bottom-right white. Blocks of 20 x 10 texels keep filtering away from the points looked at.
Color4B uprightPixel(int x, int y) {
    if (y < 10) return x < 20 ? kRed : kGreen;
    return x < 20 ? kBlue : kWhite;
}

void expectUprightQuadrants(SDL_Surface* s, int left, int top, int w, int h) {
    EXPECT_PIXEL(s, left + w / 4, top + h / 4, kRed);
    EXPECT_PIXEL(s, left + 3 * w / 4, top + h / 4, kGreen);
    EXPECT_PIXEL(s, left + w / 4, top + 3 * h / 4, kBlue);
    EXPECT_PIXEL(s, left + 3 * w / 4, top + 3 * h / 4, kWhite);
}

TEST_F(OffscreenTest, TextureTopRowShowsAtTheTop) {
    OffscreenRenderer r(480, 270);
    RefPtr<Texture2D> t =
        Texture2D::createWithSurface(rendertest::makeSurface(40, 20, uprightPixel), "quads");
    RefPtr<Node> root = Node::create();
    Sprite* s = Sprite::createWithTexture(t.get());
    s->setAnchorPoint({0, 0});
    s->setScale(10);  // 400 x 200 design points at (400, 400) -> pixels x 100..200, rows 120..170
    s->setPosition(400, 400);
    root->addChild(s);
    draw(r, root.get());
    expectUprightQuadrants(r.surface(), 100, 120, 100, 50);
}

TEST_F(OffscreenTest, RotatedFrameIsDrawnUpright) {
    // The same image stored turned a quarter clockwise: 20 wide, 40 tall.
    SDL_Surface* stored =
        rendertest::makeSurface(20, 40, [](int x, int y) { return uprightPixel(y, 19 - x); });
    RefPtr<Texture2D> t = Texture2D::createWithSurface(stored, "rotated");
    OffscreenRenderer r(480, 270);
    RefPtr<Node> root = Node::create();
    Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(t.get(), Rect(0, 0, 40, 20), true));
    s->setAnchorPoint({0, 0});
    s->setScale(10);
    s->setPosition(400, 400);
    root->addChild(s);
    draw(r, root.get());
    expectUprightQuadrants(r.surface(), 100, 120, 100, 50);

    // Flipped across, the columns swap sides.
    s->setFlippedX(true);
    draw(r, root.get());
    EXPECT_PIXEL(r.surface(), 125, 132, kGreen);
    EXPECT_PIXEL(r.surface(), 175, 157, kBlue);
}

TEST_F(OffscreenTest, MirroredAndTurnedNodesDrawTheirImageMirroredAndTurned) {
    OffscreenRenderer r(480, 270);
    RefPtr<Texture2D> t =
        Texture2D::createWithSurface(rendertest::makeSurface(40, 20, uprightPixel), "quads");
    RefPtr<Node> root = Node::create();
    Sprite* s = Sprite::createWithTexture(t.get());
    s->setScale(10);
    s->setPosition(600, 500);  // centred: pixels x 100..200, rows 120..170
    root->addChild(s);

    s->setRotationSkewY(180);  // mirrored left to right about the anchor
    draw(r, root.get());
    EXPECT_PIXEL(r.surface(), 125, 132, kGreen);
    EXPECT_PIXEL(r.surface(), 175, 132, kRed);
    EXPECT_PIXEL(r.surface(), 125, 157, kWhite);
    EXPECT_PIXEL(r.surface(), 175, 157, kBlue);

    s->setRotation(180);  // half a turn: upside down and left to right
    draw(r, root.get());
    EXPECT_PIXEL(r.surface(), 125, 132, kWhite);
    EXPECT_PIXEL(r.surface(), 175, 132, kBlue);
    EXPECT_PIXEL(r.surface(), 125, 157, kGreen);
    EXPECT_PIXEL(r.surface(), 175, 157, kRed);

    s->setRotation(30);  // off the axes: the triangle path, still filled
    draw(r, root.get());
    EXPECT_FALSE(near(pixelAt(r.surface(), 150, 145), kClear));
}

TEST_F(OffscreenTest, TintOpacityAndAdditiveBlending) {
    OffscreenRenderer r(100, 100);
    r.setDesignSize({100, 100});
    RefPtr<Texture2D> white = Texture2D::createWithSurface(rendertest::solidSurface(8, 8, kWhite), "white");
    RefPtr<Node> root = Node::create();
    root->addChild(LayerColor::create({0, 0, 200, 255}, 100, 100));
    Sprite* tinted = Sprite::createWithTexture(white.get());
    tinted->setAnchorPoint({0, 0});
    tinted->setScale(5);
    tinted->setColor({255, 0, 0});
    tinted->setOpacity(128);
    root->addChild(tinted);
    Sprite* added = Sprite::createWithTexture(white.get());
    added->setAnchorPoint({0, 0});
    added->setPosition(60, 0);
    added->setScale(5);
    added->setColor({0, 200, 0});
    added->setBlendMode(BlendMode::Additive);
    root->addChild(added);
    draw(r, root.get());
    // Half red over blue.
    Color4B mixed = pixelAt(r.surface(), 20, 80);
    EXPECT_NEAR(mixed.r, 128, 4);
    EXPECT_NEAR(mixed.b, 100, 4);
    // Green added to blue keeps the blue.
    EXPECT_PIXEL(r.surface(), 80, 80, (Color4B{0, 200, 200, 255}));
}

// An opaque colour over the whole output is drawn as a clear, which must give the pixels the quad
// would; a colour that leaves a pixel uncovered or lets the picture through stays a quad.
TEST_F(OffscreenTest, AnOpaqueColourOverTheWholeOutputHidesWhatWasDrawnBefore) {
    struct Case {
        const char* what;
        float x, y, w, h;
        std::uint8_t alpha;
        Color4B corner;  // bottom-left pixel, under the red square drawn first
    } cases[] = {
        {"the whole output", 0, 0, 100, 100, 255, kBlue},
        {"more than the output", -10, -20, 130, 140, 255, kBlue},
        {"a column short", 1, 0, 99, 100, 255, kRed},
        {"see-through", 0, 0, 100, 100, 128, {127, 0, 128, 255}},
    };
    OffscreenRenderer r(100, 100);
    r.setDesignSize({100, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> root = Node::create();
        root->addChild(LayerColor::create(kRed, 10, 10));
        LayerColor* cover = LayerColor::create({0, 0, 255, c.alpha}, c.w, c.h);
        cover->setPosition(c.x, c.y);
        root->addChild(cover);
        draw(r, root.get());
        EXPECT_PIXEL(r.surface(), 0, 99, c.corner);
        EXPECT_PIXEL(r.surface(), 50, 50, c.alpha == 255 ? kBlue : (Color4B{0, 0, 128, 255}));
    }
}

TEST_F(OffscreenTest, TexturesAreRebuiltAfterADeviceReset) {
    OffscreenRenderer r(100, 100);
    r.setDesignSize({100, 100});
    RefPtr<Texture2D> t = Texture2D::createWithSurface(rendertest::solidSurface(8, 8, kGreen), "g");
    RefPtr<Node> root = Node::create();
    Sprite* s = Sprite::createWithTexture(t.get());
    s->setAnchorPoint({0, 0});
    s->setScale(12.5f);
    root->addChild(s);
    draw(r, root.get());
    EXPECT_PIXEL(r.surface(), 50, 50, kGreen);
    TextureCache::getInstance().dropGpuCopies();
    draw(r, root.get());
    EXPECT_PIXEL(r.surface(), 50, 50, kGreen);
}

TEST_F(OffscreenTest, ReadPixelsCopiesTheFrameAtTheChosenSize) {
    OffscreenRenderer r(64, 32);
    RefPtr<Node> root = Node::create();
    root->addChild(LayerColor::create(kBlue, 1920, 1080));
    draw(r, root.get());
    SDL_Surface* shot = r.readPixels();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->w, 64);
    EXPECT_EQ(shot->h, 32);
    EXPECT_EQ(shot->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    EXPECT_PIXEL(shot, 10, 10, kBlue);

    rendertest::TempAssets dir;
    EXPECT_TRUE(savePng(shot, dir.path("shot.png")));
    SDL_Surface* back = IMG_Load(dir.path("shot.png").c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->w, 64);
    SDL_FreeSurface(back);
    SDL_FreeSurface(shot);

    ASSERT_TRUE(r.setOutputSize(20, 10));
    draw(r, root.get());
    EXPECT_EQ(r.surface()->w, 20);
    EXPECT_PIXEL(r.surface(), 19, 9, kBlue);

    LogCapture log;
    EXPECT_FALSE(savePng(nullptr, dir.path("none.png")));
    EXPECT_FALSE(r.setOutputSize(0, 10));
    EXPECT_FALSE(r.isValid());
    EXPECT_EQ(log.lines().size(), 2u);
    draw(r, root.get());  // an invalid renderer draws nothing and does not crash
    EXPECT_EQ(r.readPixels(), nullptr);
}

}  // namespace
