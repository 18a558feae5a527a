#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "RenderTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/node/Sprite.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/OffscreenRenderer.h"
#include "engine/scene/Layer.h"
#include "support/AllocationCounter.h"

// Every C++ allocation of this test program is counted, so a frame can be checked for allocating
// nothing (SDL's own C allocations are not counted: they are SDL's business).

using namespace engine;

namespace {

TEST(FrameAllocation, DrawingAFrameOfSpritesAllocatesNothing) {
    RefPtr<Texture2D> a =
        Texture2D::createWithSurface(rendertest::solidSurface(16, 16, {255, 0, 0, 255}), "a");
    RefPtr<Texture2D> b =
        Texture2D::createWithSurface(rendertest::solidSurface(16, 16, {0, 255, 0, 255}), "b");
    RefPtr<Node> root = Node::create();
    root->addChild(LayerColor::create({0, 0, 40, 255}));
    for (int i = 0; i < 3000; ++i) {  // more than one batch's worth
        Sprite* s = Sprite::createWithTexture(i % 7 ? a.get() : b.get());
        s->setPosition(float(i % 1920), float(i % 1080));
        s->setRotation(float(i));
        s->setBlendMode(i % 11 ? BlendMode::Normal : BlendMode::Additive);
        root->addChild(s, i % 3);
    }
    AutoreleasePool::getInstance().clear();

    OffscreenRenderer offscreen(240, 135);
    NullRenderer null;
    for (Renderer* r : {static_cast<Renderer*>(&offscreen), static_cast<Renderer*>(&null)}) {
        auto frame = [&] {
            r->beginFrame({0, 0, 0, 255});
            root->visit(r, AffineTransform::identity());
            r->endFrame();
        };
        frame();  // the first frame sorts children and uploads textures
        for (Node* child : root->getChildren()) child->setRotation(child->getRotation() + 1);
        const long before = test::allocationCount();
        frame();
        EXPECT_EQ(test::allocationCount() - before, 0) << r->name();
        EXPECT_EQ(r->quadsDrawn(), 3001) << r->name();
    }
}

}  // namespace
