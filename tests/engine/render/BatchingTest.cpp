/*
 * Counts draw calls and quads for small trees of sprites, to pin down when quads may share a call:
 * only neighbours in drawing order with the same texture and blend mode do. The fixture builds the
 * tree under root_, and drawWith runs one whole frame over it, after which the renderer's counters
 * are read.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/node/Sprite.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class BatchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        a_ = Texture2D::createWithSurface(rendertest::solidSurface(16, 16, {255, 0, 0, 255}), "a");
        b_ = Texture2D::createWithSurface(rendertest::solidSurface(16, 16, {0, 255, 0, 255}), "b");
        root_ = Node::create();
    }
    // The tree goes before the textures its sprites draw, and the pool is emptied last so that
    // nothing it still holds lives on into the next test.
    void TearDown() override {
        root_.reset();
        a_.reset();
        b_.reset();
        AutoreleasePool::getInstance().clear();
    }
    Sprite* add(Texture2D* t, BlendMode blend = BlendMode::Normal) {
        Sprite* s = Sprite::createWithTexture(t);
        // Place and angle follow from the number of children so far: the first sprite gets 0 and
        // 0, the second 7 and 13 degrees. Differing transforms must not split a batch.
        s->setPosition(float(root_->getChildrenCount() * 7 % 1900), 500);
        s->setRotation(float(root_->getChildrenCount() * 13));
        s->setBlendMode(blend);
        root_->addChild(s);
        return s;
    }
    void drawWith(Renderer& r) {
        r.beginFrame({0, 0, 0, 255});
        root_->visit(&r, AffineTransform::identity());
        r.endFrame();
    }
    RefPtr<Texture2D> a_, b_;
    RefPtr<Node> root_;
};

// Both renderers must batch the same way: the null one stands in for the real one in logic tests.
template <class F>
void forBothRenderers(F check) {
    OffscreenRenderer offscreen(192, 108);
    ASSERT_TRUE(offscreen.isValid());
    check(static_cast<Renderer&>(offscreen), "offscreen");
    NullRenderer null;
    check(static_cast<Renderer&>(null), "null");
}

TEST_F(BatchingTest, SpritesOfOneTextureAreOneDrawCall) {
    for (int i = 0; i < 200; ++i) add(a_.get());
    forBothRenderers([&](Renderer& r, const char* name) {
        drawWith(r);
        EXPECT_EQ(r.drawCalls(), 1) << name;
        EXPECT_EQ(r.quadsDrawn(), 200) << name;
    });
}

TEST_F(BatchingTest, AlternatingTexturesCostACallEach) {
    // No two neighbours share a texture, so 50 sprites need 50 calls: quads are not regrouped by
    // texture, which could change what overlaps what.
    for (int i = 0; i < 50; ++i) add(i % 2 ? b_.get() : a_.get());
    forBothRenderers([&](Renderer& r, const char* name) {
        drawWith(r);
        EXPECT_EQ(r.drawCalls(), 50) << name;
        EXPECT_EQ(r.quadsDrawn(), 50) << name;
    });
}

TEST_F(BatchingTest, BlendModeAndSolidQuadsSplitTheBatch) {
    for (int i = 0; i < 10; ++i) add(a_.get());
    for (int i = 0; i < 10; ++i) add(a_.get(), BlendMode::Additive);
    // The solid quad is one call of its own, giving 10 + 10 + 1 + 10 = 31 quads in 4 calls. The
    // last ten match the first ten but cannot join them across what lies between.
    root_->addChild(LayerColor::create({0, 0, 0, 100}, 50, 50));
    for (int i = 0; i < 10; ++i) add(a_.get());
    forBothRenderers([&](Renderer& r, const char* name) {
        drawWith(r);
        EXPECT_EQ(r.drawCalls(), 4) << name;
        EXPECT_EQ(r.quadsDrawn(), 31) << name;
    });
}

TEST_F(BatchingTest, HiddenAndTransparentSpritesDrawNothing) {
    add(a_.get())->setVisible(false);
    add(a_.get())->setOpacity(0);
    add(a_.get());
    NullRenderer r;
    drawWith(r);
    EXPECT_EQ(r.quadsDrawn(), 1);
}

TEST_F(BatchingTest, AFullBatchIsFlushedAndCarriesOn) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    {
        // With room for 16 quads, 40 sprites go out as 16 + 16 + 8, three calls. The block ends
        // this renderer before the SDL one it draws with is destroyed.
        SdlRenderer r(sdl, 16);
        r.setPresentOnEnd(false);
        for (int i = 0; i < 40; ++i) add(a_.get());
        drawWith(r);
        EXPECT_EQ(r.drawCalls(), 3);
        EXPECT_EQ(r.quadsDrawn(), 40);
        // The next frame starts from zero.
        drawWith(r);
        EXPECT_EQ(r.drawCalls(), 3);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
}

}  // namespace
