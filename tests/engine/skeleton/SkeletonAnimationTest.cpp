/*
 * Drives a skeleton node through animations and checks the pose, the vertices and the events that
 * come out. The fixture builds a fresh node from the small "tiny" skeleton for each test. Time
 * reaches the node in one of two ways: tests that call stage() advance the director's main loop,
 * the others call update() on the node themselves with a chosen step. Results are then read back
 * as bone rotations, filled vertices or the bounding box. The director and the autorelease pool
 * are shared by the whole process, so they are reset around the tests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "TestFiles.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonDataCache.h"
#include "support/AllocationCounter.h"

using namespace engine;

namespace {

constexpr float kEps = 1e-3f;

class SkeletonAnimationTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use data and node
    // without checking them again.
    void SetUp() override {
        Director::getInstance()->reset();
        RefPtr<Atlas> atlas = Atlas::createFromText(readTestFile("tiny.atlas"), "", false, "tiny.atlas");
        data = SkeletonData::createFromJson(readTestFile("tiny.json"), atlas.get(), "tiny.json");
        ASSERT_TRUE(data);
        node = SkeletonAnimation::createWithData(data.get());
        ASSERT_TRUE(node);
    }
    // The fixture lets go of the node before the director and the pool are emptied, so that a
    // staged scene does not reach the next test.
    void TearDown() override {
        node = nullptr;
        Director::getInstance()->reset();
        AutoreleasePool::getInstance().clear();
    }
    // Puts the node on the stage so its scheduled update runs with the frames.
    void stage() {
        // One loop runs here, before a test starts its animation, so the frames a test counts
        // afterwards are the animation's own time.
        Scene* scene = Scene::create();
        scene->addChild(node.get());
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->mainLoop();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop();
    }
    // This is the rotation relative to the parent bone, in degrees. Asking for the skeleton also
    // brings the bones up to the last update.
    float armRotation() { return node->getSkeleton().findBone("arm")->rotation; }
    // The result is the number of quads. The skeleton has three slots, so callers need room for 3
    // x 4 = 12 vertices, and tex holds one texture for each quad.
    int vertices(Vertex* v, const AffineTransform& world = {}) {
        Texture2D* tex[3];
        return node->fillVertices(world, v, tex);
    }

    RefPtr<SkeletonData> data;
    RefPtr<SkeletonAnimation> node;
};

TEST_F(SkeletonAnimationTest, PlaysThroughItsScheduledUpdateAndPausesWithTheNode) {
    stage();
    ASSERT_NE(node->setAnimation(0, "wave", true), nullptr);
    frames(30);  // half a second at 1/60 s a frame
    EXPECT_NEAR(armRotation(), 45, 0.5f);
    node->pause();
    frames(30);
    // Without the pause these 30 frames would have taken the arm on to the end of the one-second
    // animation.
    EXPECT_NEAR(armRotation(), 45, 0.5f);
    node->resume();
    // 60 frames at a hundredth of the speed are 0.01 s of animation, and at 90 degrees a second
    // that is 0.9 degrees.
    node->setTimeScale(0.01f);
    frames(60);
    EXPECT_NEAR(armRotation(), 45 + 0.9f, 0.5f);
    node->setTimeScale(3);
    frames(5);  // a quarter second of animation
    EXPECT_NEAR(armRotation(), 45 + 0.9f + 22.5f, 0.6f);
}

TEST_F(SkeletonAnimationTest, UnknownAnimationOrSkinChangesNothing) {
    node->setAnimation(0, "wave", true);
    LogCapture logs;
    EXPECT_EQ(node->setAnimation(0, "dance", true), nullptr);
    EXPECT_TRUE(logs.contains("SkeletonAnimation: tiny has no animation dance"));
    EXPECT_EQ(node->addAnimation(0, "dance", true), nullptr);
    // The refused calls leave the track as it was: "wave" is still the current animation.
    EXPECT_EQ(node->getCurrent(0)->getAnimationName(), "wave");
    EXPECT_FALSE(node->setSkin("blue"));
    EXPECT_TRUE(node->setSkin("red"));
    EXPECT_EQ(node->getSkeleton().findSlot("body")->attachment->regionName, "bodyRed");
}

TEST_F(SkeletonAnimationTest, CompletionOfANonLoopingAnimationIsReportedOnceAndThePoseHolds) {
    int completions = 0;
    std::string finished;
    node->setCompleteListener([&](int track, const std::string& name, int) {
        ++completions;
        finished = name + "@" + std::to_string(track);
    });
    node->setAnimation(0, "wave", false);
    // Two seconds of updates for a one-second animation, so a completion repeated after the end
    // would be counted.
    for (int i = 0; i < 120; ++i) node->update(1.0f / 60);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(finished, "wave@0");
    EXPECT_NEAR(armRotation(), 90, kEps);
}

TEST_F(SkeletonAnimationTest, SetUpPoseUndoesThePoseAtOnce) {
    node->setAnimation(0, "wave", false);
    node->update(1);
    Vertex v[12];
    vertices(v);
    float movedX = v[0].x;
    // No update follows, so the change in the vertices comes from this call alone.
    node->setToSetupPose();
    vertices(v);
    EXPECT_NE(v[0].x, movedX);
    EXPECT_NEAR(v[0].x, -5, kEps);
}

TEST_F(SkeletonAnimationTest, TintAndOpacityReachEveryVertexAndCascadeFromTheParent) {
    node->setColor(Color3B{128, 128, 255});
    node->setOpacity(127);
    Vertex v[12];
    ASSERT_EQ(vertices(v), 3);
    EXPECT_EQ(v[0].color, (Color4B{128, 128, 255, 127}));
    EXPECT_EQ(v[3].color, (Color4B{128, 128, 255, 127}));
    // Each channel is multiplied and divided by 255: green gives 128 x 128 / 255 = 64, and blue
    // gives 0.
    EXPECT_EQ(v[4].color, (Color4B{128, 64, 0, 127}));  // times the arm slot's ff8000
    // With the node's own tint neutral, the parent's colour and opacity must arrive unchanged: 51
    // x 255 / 255 = 51.
    node->setColor(Color3B::white());
    node->setOpacity(255);

    RefPtr<Node> parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->addChild(node.get());
    parent->setOpacity(51);
    parent->setColor(Color3B{255, 0, 0});
    vertices(v);
    EXPECT_EQ(v[0].color, (Color4B{255, 0, 0, 51}));
    // A fully transparent node reports no quads at all.
    node->setOpacity(0);
    EXPECT_EQ(vertices(v), 0);
}

TEST_F(SkeletonAnimationTest, RotationSkewYOf180MirrorsLeftToRight) {
    Vertex plain[12], mirrored[12];
    node->setPosition(300, 40);
    node->setAnimation(0, "wave", true);
    node->update(0.3f);
    vertices(plain, node->getNodeToParentTransform());
    Rect plainBox = node->getNodeToParentTransform().applyToRect(node->getSkeletonBoundingBox());
    // There is no update in between, so both sets of vertices show the same pose. A half turn
    // about the vertical axis negates x around the node's position: a vertex at 310 lands on 290.
    node->setRotationSkewY(180);
    vertices(mirrored, node->getNodeToParentTransform());
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(mirrored[i].x - 300, -(plain[i].x - 300), kEps) << i;
        EXPECT_NEAR(mirrored[i].y, plain[i].y, kEps) << i;
        // Texture coordinates stay with their vertices, so the picture is mirrored too and not
        // merely moved.
        EXPECT_EQ(mirrored[i].u, plain[i].u);
    }
    Rect box = node->getNodeToParentTransform().applyToRect(node->getSkeletonBoundingBox());
    node->setRotationSkewY(0);
    // Mirroring swaps the sides, so the new left edge is compared with the old right edge.
    EXPECT_NEAR(box.getMinX() - 300, -(plainBox.getMaxX() - 300), kEps);
    EXPECT_NEAR(box.getMaxY(), plainBox.getMaxY(), kEps);
}

TEST_F(SkeletonAnimationTest, LoadScaleScalesTheWholeSkeletonInsideTheNode) {
    RefPtr<SkeletonAnimation> half = SkeletonAnimation::createWithData(data.get(), 0.5f);
    Rect full = node->getSkeletonBoundingBox();
    Rect box = half->getSkeletonBoundingBox();
    EXPECT_NEAR(box.size.width, full.size.width * 0.5f, kEps);
    EXPECT_NEAR(box.size.height, full.size.height * 0.5f, kEps);
    // The content size is the caller's (the enemy's hit box), independent of the pose.
    half->setContentSize(Size{90, 175});
    EXPECT_EQ(half->getContentSize(), (Size{90, 175}));
}

// A skeleton nothing draws (a headless run) pays for its tracks only: the bones take the pose
// when the skeleton is asked for, their world transforms when something draws or reads them.
TEST_F(SkeletonAnimationTest, BonesArePosedOnlyForADrawOrAReader) {
    stage();
    // This is a copy, while arm below is a reference, so the later comparisons set the old
    // transform against the live bone.
    const AffineTransform setUp = node->getSkeleton().findBone("arm")->world;
    node->setAnimation(0, "wave", true);
    frames(30);
    NullRenderer headless;
    Director::getInstance()->setRenderer(&headless);
    Director::getInstance()->drawScene();
    // The renderer lives on this test's stack, so the director must drop it before the test
    // returns.
    Director::getInstance()->setRenderer(nullptr);
    EXPECT_EQ(headless.quadsDrawn(), 0);
    const Bone& arm = *node->getSkeleton().findBone("arm");
    EXPECT_NEAR(arm.rotation, 45, 0.5f);
    EXPECT_EQ(arm.world.a, setUp.a);  // not yet made for the new pose
    // Measuring the box needs world transforms, so this call makes them for the new pose.
    Rect box = node->getSkeletonBoundingBox();
    EXPECT_NE(arm.world.a, setUp.a);
    // What a reader sees is the pose of the last update, as if it had been applied then.
    Vertex v[12];
    EXPECT_GT(vertices(v), 0);
    EXPECT_EQ(node->getSkeletonBoundingBox(), box);
}

TEST_F(SkeletonAnimationTest, FramesAllocateNothing) {
    node->setAnimation(0, "wave", true);
    node->setAnimation(1, "fade", true);
    Vertex v[12];
    Texture2D* tex[3];
    // These updates run before the count is taken, so allocations made while the tracks start up
    // are left out of it.
    for (int i = 0; i < 5; ++i) node->update(1.0f / 60);
    long before = test::allocationCount();
    // 600 updates are ten seconds, so "wave" wraps around about ten times within the measured
    // stretch.
    for (int i = 0; i < 600; ++i) {
        node->update(1.0f / 60);
        node->fillVertices(AffineTransform{}, v, tex);
    }
    EXPECT_EQ(test::allocationCount() - before, 0);
}

TEST_F(SkeletonAnimationTest, MissingFilesGiveNoNodeAndALogLine) {
    LogCapture logs;
    EXPECT_EQ(SkeletonAnimation::createWithFiles("nothing.json", "nothing.atlas", 1), nullptr);
    EXPECT_TRUE(logs.containsSubstring("cannot read nothing.atlas"));
    // The failed load must not leave an entry behind in the cache.
    EXPECT_EQ(SkeletonDataCache::getInstance().find("nothing.json", "nothing.atlas"), nullptr);
}

}  // namespace
