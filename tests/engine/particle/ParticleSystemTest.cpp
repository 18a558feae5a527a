#include "engine/particle/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Harness.h"

#include "support/AllocationCounter.h"

namespace engine {
namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance().addSearchPath(std::string(KOBAR_SOURCE_DIR) + "/tests/data", true);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        harness.frames(1);
    }
    ParticleSystem* add(const std::string& file) {
        ParticleSystem* p = ParticleSystem::create(file);
        if (p) scene->addChild(p);
        return p;
    }
    Harness harness;
    Scene* scene = nullptr;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateUpToItsMaximum) {
    // 60 at most, living 1 s: 60 a second, one per frame.
    ParticleSystem* p = add("particles/steady.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTotalParticles(), 60);
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 60);
    EXPECT_NE(p->getTexture(), nullptr);
    EXPECT_EQ(p->getBlendMode(), BlendMode::Additive);
    const struct {
        int frames;
        int alive;
    } checkpoints[] = {{1, 1}, {9, 10}, {20, 30}, {28, 58}};
    for (auto c : checkpoints) {
        harness.frames(c.frames);
        EXPECT_EQ(p->getParticleCount(), c.alive) << "after " << c.frames << " more frames";
    }
    // From the first death on (about frame 60) one leaves as one comes, and the pool is never exceeded.
    for (int i = 0; i < 180; ++i) {
        harness.frames(1);
        EXPECT_GE(p->getParticleCount(), 59);
        EXPECT_LE(p->getParticleCount(), 60);
    }
    EXPECT_TRUE(p->isActive());
}

TEST_F(ParticleSystemTest, ADurationStopsTheEmitterAndTheParticlesPlayOut) {
    // 60 a second for 0.5 s, each living 2 s.
    ParticleSystem* p = add("particles/burst.plist");
    ASSERT_NE(p, nullptr);
    RefPtr<ParticleSystem> keep(p);  // to look at it after it has left the scene
    p->setAutoRemoveOnFinish(true);
    harness.frames(30);
    EXPECT_EQ(p->getParticleCount(), 30);
    EXPECT_FALSE(p->isActive());
    harness.frames(60);
    EXPECT_EQ(p->getParticleCount(), 30);
    EXPECT_EQ(p->getParent(), scene);
    harness.frames(61);
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "removed itself when done";
    EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(ParticleSystemTest, StopLetsParticlesLiveAndResetStartsAgain) {
    ParticleSystem* p = add("particles/steady.plist");
    harness.frames(20);
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    harness.frames(10);
    EXPECT_EQ(p->getParticleCount(), 20) << "no new ones, the old ones still alive";
    harness.frames(60);
    EXPECT_EQ(p->getParticleCount(), 0);
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    harness.frames(5);
    EXPECT_EQ(p->getParticleCount(), 5);
    p->resetSystem();
    EXPECT_EQ(p->getParticleCount(), 0) << "a reset drops what is alive";
}

TEST_F(ParticleSystemTest, PausedWithItsNode) {
    ParticleSystem* p = add("particles/steady.plist");
    harness.frames(10);
    p->pause();
    harness.frames(10);
    EXPECT_EQ(p->getParticleCount(), 10);
    p->resume();
    harness.frames(10);
    EXPECT_EQ(p->getParticleCount(), 20);
}

TEST_F(ParticleSystemTest, EmissionIsRepeatableAndLeavesTheGameRandomSequenceAlone) {
    srand48(1234);
    const long expected = lrand48();
    srand48(1234);
    ParticleSystem* a = add("particles/steady.plist");
    ParticleSystem* b = add("particles/steady.plist");
    ParticleSystem* other = add("particles/steady.plist");
    // The same seed gives the same particles; two systems left to themselves do not clone each other.
    a->setRandomSeed(7);
    b->setRandomSeed(7);
    a->resetSystem();
    b->resetSystem();
    other->resetSystem();
    harness.frames(40);
    EXPECT_EQ(lrand48(), expected);
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    ASSERT_EQ(a->getParticleCount(), other->getParticleCount());
    EXPECT_NE(a->getParticle(0).pos, other->getParticle(0).pos);
    for (int i = 0; i < a->getParticleCount(); ++i) {
        EXPECT_EQ(a->getParticle(i).pos, b->getParticle(i).pos);
        EXPECT_EQ(a->getParticle(i).size, b->getParticle(i).size);
    }
    // The variances are drawn: not every particle is the same.
    EXPECT_NE(a->getParticle(0).pos, a->getParticle(1).pos);
    ParticleSystem* c = add("particles/steady.plist");
    c->setRandomSeed(99);
    c->resetSystem();
    harness.frames(1);
    EXPECT_NE(c->getParticle(0).size, a->getParticle(a->getParticleCount() - 1).size);
}

TEST_F(ParticleSystemTest, RadiusModeCirclesAtItsRadius) {
    ParticleSystem* p = add("particles/radius.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getBlendMode(), BlendMode::Normal);
    harness.frames(2);  // 30 a second: the first leaves on the second frame
    ASSERT_EQ(p->getParticleCount(), 1);
    // Shrinking from 100 to 0 over its 1 s of life; after one step it is just inside 100.
    const float r = p->getParticle(0).pos.length();
    EXPECT_NEAR(r, 100 - 100.0f / 60, 0.5f);
}

TEST_F(ParticleSystemTest, FreeParticlesStayBehindAMovingEmitter) {
    ParticleSystem* p = add("particles/steady.plist");
    p->setPosition({100, 100});
    harness.frames(1);
    const Vec2 firstStart = p->getParticle(0).startWorld;
    p->setPosition({500, 100});
    harness.frames(1);
    EXPECT_EQ(p->getParticle(0).startWorld, firstStart);
    EXPECT_EQ(p->getParticle(1).startWorld, Vec2(500, 100));
}

TEST_F(ParticleSystemTest, AFrameAllocatesNothing) {
    ParticleSystem* p = add("particles/steady.plist");
    NullRenderer renderer;
    harness.frames(90);  // full pool
    const long before = test::allocationCount();
    for (int i = 0; i < 100; ++i) {
        p->update(1.0f / 60);
        p->draw(&renderer, AffineTransform::identity());
    }
    EXPECT_EQ(test::allocationCount() - before, 0);
    EXPECT_GT(renderer.quadsDrawn(), 0);
}

TEST_F(ParticleSystemTest, MissingOrBrokenFilesGiveNullWithALogLine) {
    EXPECT_EQ(ParticleSystem::create("particles/none.plist"), nullptr);
    EXPECT_TRUE(harness.log().contains("engine: cannot open particle file particles/none.plist"));
    EXPECT_EQ(ParticleSystem::create("particles/README.md"), nullptr);
    EXPECT_TRUE(harness.log().containsSubstring("engine: cannot read particle file particles/README.md: "));
}

TEST_F(ParticleSystemTest, AMissingTextureStillSimulates) {
    ParticleConfig c;
    c.maxParticles = 10;
    c.life = 1;
    c.emissionRate = 60;
    ParticleSystem* p = ParticleSystem::createWithConfig(c);
    scene->addChild(p);
    harness.frames(5);
    EXPECT_EQ(p->getParticleCount(), 5);
    NullRenderer renderer;
    p->draw(&renderer, AffineTransform::identity());
    EXPECT_EQ(renderer.quadsDrawn(), 0);
}

}  // namespace
}  // namespace engine
