/*
 * Counts on which frames scheduled callbacks fire, in what order, and how pausing, unscheduling
 * and entering or leaving the stage affect them. Time advances only through mainLoop(), one fixed
 * step per call, so results are exact frame numbers. Callbacks capture locals of the test by
 * reference, so no frame may run after its body returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node/Scheduler.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        d->reset();
        scene = Scene::create();
        d->runWithScene(scene);
        // One frame up front puts the scene on stage, so schedules made on it by a test run from
        // the next frame.
        d->mainLoop();
    }
    void TearDown() override { d->reset(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) d->mainLoop();
    }
    Director* d = Director::getInstance();
    // Owns nothing: usable only while the Director keeps the scene, that is until the next reset.
    Scene* scene = nullptr;
};

TEST_F(SchedulerTest, IntervalsOnceAndFirstDelayFireOnTheRightFrames) {
    std::vector<int> every6, once3, delayed;
    int frame = 0;
    scene->schedule([&](float) { every6.push_back(frame); }, 6.0f, "spawn");
    scene->scheduleOnce([&](float) { once3.push_back(frame); }, 3.0f, "once");
    scene->schedule([&](float) { delayed.push_back(frame); }, 1.0f, 2, 0.5f, "delayed");
    // The callbacks read this same counter. At 60 steps a second, 6 s is frame 360 and 3 s is
    // frame 180; the delayed one starts at 30 and adds 60 twice.
    for (frame = 1; frame <= 800; ++frame) d->mainLoop();
    EXPECT_EQ(every6, (std::vector<int>{360, 720}));
    EXPECT_EQ(once3, (std::vector<int>{180}));
    EXPECT_EQ(delayed, (std::vector<int>{30, 90, 150}));  // first after the delay, then twice more
    EXPECT_FALSE(scene->isScheduled("once"));
    EXPECT_TRUE(scene->isScheduled("spawn"));
}

TEST_F(SchedulerTest, UpdatesRunBeforeTimersInRegistrationOrder) {
    std::vector<std::string> order;
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    b->schedule([&](float) { order.push_back("b.timer"); }, "t");
    a->schedule([&](float) { order.push_back("a.timer"); }, "t");
    // Registered after the timers and with b before a, so neither registration time across the two
    // kinds nor child order can explain the expected result.
    d->getScheduler()->scheduleUpdate([&](float) { order.push_back("b.update"); }, b, false);
    d->getScheduler()->scheduleUpdate([&](float) { order.push_back("a.update"); }, a, false);
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"b.update", "a.update", "b.timer", "a.timer"}));
}

TEST_F(SchedulerTest, UnscheduleFromInsideACallbackAndPausePerNode) {
    Node* n = Node::create();
    scene->addChild(n);
    int ticks = 0, child = 0;
    n->schedule(
        [&](float) {
            if (++ticks == 3) n->unschedule("self");
        },
        "self");
    Node* kid = Node::create();
    n->addChild(kid);
    kid->schedule([&](float) { ++child; }, "kid");
    frames(10);
    EXPECT_EQ(ticks, 3);
    n->pause();  // not the children
    frames(5);
    // 10 frames plus the 5 during which only the parent was paused.
    EXPECT_EQ(child, 15);
    n->pause(true);
    frames(5);
    EXPECT_EQ(child, 15);
    n->resume(true);
    frames(1);
    EXPECT_EQ(child, 16);
}

TEST_F(SchedulerTest, SchedulesOfANodeNotYetOnStageWaitForItsEntry) {
    // The RefPtr keeps the node alive before it has a parent and after it is removed.
    RefPtr<Node> n = Node::create();
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, "t");
    frames(5);
    EXPECT_EQ(ticks, 0);
    scene->addChild(n);
    frames(5);
    EXPECT_EQ(ticks, 5);
    n->removeFromParent();  // cleanup drops the schedule
    frames(5);
    EXPECT_EQ(ticks, 5);
    EXPECT_FALSE(n->isScheduled("t"));
}

}  // namespace
