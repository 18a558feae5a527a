/*
 * Drives actions on a node through the Director's main loop and checks where they have brought the
 * node after a given number of frames. The fixture runs a fresh scene with one node in it, and
 * each test starts actions on that node and then steps the loop. The numbers assume sixty frames a
 * second, with one extra call because the first step of an action adds no time: 31 calls make half
 * a second.
 */
#include <gtest/gtest.h>

#include "engine/action/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class ActionsTest : public ::testing::Test {
protected:
    // The Director is shared between tests, so it is reset before and after each one. One pass of
    // the loop follows runWithScene, so the scene is running by the time the node joins it.
    void SetUp() override {
        d->reset();
        scene = Scene::create();
        d->runWithScene(scene);
        d->mainLoop();
        node = Node::create();
        scene->addChild(node);
    }
    void TearDown() override { d->reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) d->mainLoop();
    }
    Director* d = Director::getInstance();
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionsTest, SequenceRunsStepsBackToBackAndCallsOnTime) {
    // Stays at -1 until the callback runs, so the test can tell "not yet" from any real frame
    // number.
    int calledAtFrame = -1;
    int frame = 0;
    node->runAction(
        Sequence::create({MoveTo::create(0.5f, {30, 0}), DelayTime::create(0.5f),
                          CallFunc::create([&] { calledAtFrame = frame; }), MoveBy::create(0.25f, {0, 10})}));
    // The loop counter is the variable the callback reads. It carries on into the next loop
    // without being reset, so the recorded frame counts from the start.
    for (frame = 1; frame <= 31; ++frame) d->mainLoop();
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
    EXPECT_EQ(calledAtFrame, -1);
    for (; frame <= 70; ++frame) d->mainLoop();
    // One second of moving and waiting, then the call, then the last move ends at 1.25 s.
    EXPECT_GE(calledAtFrame, 60);
    EXPECT_LE(calledAtFrame, 62);
    // The last move covers 10 units in 15 frames, about 0.67 a frame, so the tolerance of 1 allows
    // for a slip of one frame.
    EXPECT_NEAR(node->getPositionY(), 5, 1.0f);
    frames(20);
    EXPECT_FLOAT_EQ(node->getPositionY(), 10);
    // A finished sequence leaves the node by itself.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, JumpRisesAndLandsAtTheTarget) {
    node->setPosition(100, 100);
    node->runAction(JumpBy::create(1.0f, {60, 0}, 50, 1));
    frames(31);  // half way: top of the hop
    EXPECT_NEAR(node->getPositionY(), 150, 0.5f);
    EXPECT_NEAR(node->getPositionX(), 130, 0.5f);
    frames(40);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100);
    EXPECT_FLOAT_EQ(node->getPositionX(), 160);
}

TEST_F(ActionsTest, TintAndFadeReachTheirEnds) {
    node->setColor({255, 255, 255});
    node->runAction(Spawn::create({TintTo::create(0.5f, 255, 0, 0), FadeTo::create(1.0f, 55)}));
    // Both actions run side by side: after half a second the tint is done while the longer fade is
    // still on its way.
    frames(31);
    EXPECT_EQ(node->getColor(), Color3B(255, 0, 0));
    EXPECT_GT(node->getOpacity(), 55);
    frames(31);
    EXPECT_EQ(node->getOpacity(), 55);
}

TEST_F(ActionsTest, RelativeTurnAndFadeInStartFromWhereTheNodeIs) {
    node->setRotation(30);
    node->setOpacity(0);
    node->runAction(Spawn::create({RotateBy::create(0.5f, -45), FadeIn::create(0.5f)}));
    frames(16);  // half way
    // Half of -45 added to 30 is 7.5, and the full turn ends at -15. Half of the fade from 0 to
    // 255 is about 128.
    EXPECT_NEAR(node->getRotation(), 7.5f, 1.0f);
    EXPECT_NEAR(node->getOpacity(), 128, 10);
    frames(16);
    EXPECT_FLOAT_EQ(node->getRotation(), -15);
    EXPECT_EQ(node->getOpacity(), 255);
    node->runAction(RotateBy::create(0.25f, 360));
    frames(20);
    // -15 + 360 = 345. The angle is added as it is and not wrapped back to -15.
    EXPECT_FLOAT_EQ(node->getRotation(), 345) << "by, not to: a whole turn more";
}

TEST_F(ActionsTest, ATaggedActionIsFoundUntilItEndsOrIsStopped) {
    Action* move = MoveBy::create(0.5f, {10, 0});
    move->setTag(7);
    Action* wait = DelayTime::create(2.0f);
    wait->setTag(8);
    node->runAction(move);
    node->runAction(wait);
    EXPECT_EQ(node->getActionByTag(7), move);
    EXPECT_EQ(node->getActionByTag(8), wait);
    EXPECT_EQ(node->getActionByTag(9), nullptr);
    frames(32);
    EXPECT_EQ(node->getActionByTag(7), nullptr) << "done after 0.5 s";
    node->stopActionByTag(8);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    EXPECT_EQ(Node::create()->getActionByTag(8), nullptr) << "a node that never ran one";
}

TEST_F(ActionsTest, RepeatForeverKeepsGoingAndStopsWithTheNode) {
    int calls = 0;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })})));
    frames(61);
    // One second holds ten rounds of 0.1 s. Nine are accepted too, since a round may end a frame
    // late.
    EXPECT_GE(calls, 9);
    EXPECT_LE(calls, 10);
    node->removeFromParent();
    int before = calls;
    frames(30);
    EXPECT_EQ(calls, before);
}

TEST_F(ActionsTest, PausedNodeHoldsItsActions) {
    node->runAction(MoveBy::create(1.0f, {60, 0}));
    frames(11);
    node->pause();
    float x = node->getPositionX();
    frames(30);
    // Exact equality is right here, because a paused action must not move the node at all.
    EXPECT_EQ(node->getPositionX(), x);
    node->resume();
    // Ten of the sixty frames were used before the pause, so about fifty remain. Had the pause
    // counted as time, the move would have jumped ahead.
    frames(60);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
}

}  // namespace
