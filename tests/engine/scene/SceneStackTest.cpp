/*
 * Drives the Director frame by frame and checks how scenes are run, pushed, popped, replaced and
 * led through transitions. Probe scenes and nodes write each life-cycle or draw call into one
 * shared journal, and the tests compare that journal with the expected order. Scene changes are
 * only requested by the calls and take effect in the next `mainLoop`, so each request is followed
 * by `frames`. The Director is a singleton, which is why the fixture resets it on both sides of
 * every test. Pausing and the mapping of touches to design coordinates are checked at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node/Scheduler.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

using namespace engine;

namespace {

// Records the life-cycle calls it gets, in order, into a shared journal.
class ProbeScene : public Scene {
public:
    // The hooks write through `journal_` without a null check, so probes have to be made here. The
    // journal is borrowed and must outlive the scene. The result is autoreleased, so a caller that
    // wants to keep it needs a reference of its own.
    static ProbeScene* create(std::string name, std::vector<std::string>* journal) {
        auto* s = new ProbeScene();
        s->init();
        s->setName(std::move(name));
        s->journal_ = journal;
        s->autorelease();
        return s;
    }
    // Here and in the other hooks the base class runs first, so an entry means that Scene's own
    // part of the step is done.
    void onEnter() override {
        Scene::onEnter();
        journal_->push_back(getName() + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        journal_->push_back(getName() + ".entered");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        journal_->push_back(getName() + ".exitStart");
    }
    void onExit() override {
        Scene::onExit();
        journal_->push_back(getName() + ".exit");
    }
    void cleanup() override {
        Scene::cleanup();
        journal_->push_back(getName() + ".cleanup");
    }

private:
    std::vector<std::string>* journal_ = nullptr;
};

class SceneStackTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->reset(); }
    // Runs while the member `j` still exists, so scenes taken down by the reset can write their
    // last entries.
    void TearDown() override { Director::getInstance()->reset(); }
    // One call of `mainLoop` is one frame: it applies a waiting scene change and runs the
    // schedules.
    void frames(int n) {
        for (int i = 0; i < n; ++i) d->mainLoop();
    }
    Director* d = Director::getInstance();
    std::vector<std::string> j;
};

TEST_F(SceneStackTest, SwitchesApplyOnTheNextFrameAndPushKeepsTheSceneBelow) {
    auto* a = ProbeScene::create("a", &j);
    d->runWithScene(a);
    EXPECT_EQ(d->getRunningScene(), nullptr);  // not before the frame
    frames(1);
    EXPECT_EQ(d->getRunningScene(), a);
    auto* b = ProbeScene::create("b", &j);
    d->pushScene(b);
    frames(1);
    EXPECT_EQ(d->getRunningScene(), b);
    EXPECT_EQ(d->getSceneCount(), 2u);
    d->popScene();
    frames(1);
    EXPECT_EQ(d->getRunningScene(), a);
    // The scene below exits before the pushed one enters, and gets no cleanup because it will
    // return. Popping cleans up "b" before "a" enters for the second time.
    std::vector<std::string> want = {"a.enter",   "a.entered", "a.exitStart", "a.exit",
                                     "b.enter",   "b.entered", "b.exitStart", "b.exit",
                                     "b.cleanup", "a.enter",   "a.entered"};
    EXPECT_EQ(j, want);
}

TEST_F(SceneStackTest, PopToRootTakesDownTheMiddleAndPoppingTheLastSceneEnds) {
    bool ended = false;
    d->setOnEnd([&] { ended = true; });
    auto* root = ProbeScene::create("root", &j);
    d->runWithScene(root);
    frames(1);
    d->pushScene(ProbeScene::create("mid", &j));
    frames(1);
    d->pushScene(ProbeScene::create("top", &j));
    frames(1);
    // Cleared so that the counts below cover the pop alone. Both scenes above the root must be
    // cleaned up exactly once, including "mid", which was not the running one.
    j.clear();
    d->popToRootScene();
    frames(1);
    EXPECT_EQ(d->getRunningScene(), root);
    EXPECT_EQ(d->getSceneCount(), 1u);
    EXPECT_EQ(std::count(j.begin(), j.end(), "mid.cleanup"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "top.cleanup"), 1);
    // With only the root left, a pop leaves nothing to run, so the Director ends and calls the
    // `setOnEnd` callback.
    d->popScene();
    frames(1);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(d->hasEnded());
}

TEST_F(SceneStackTest, ReplaceDiscardsTheOldScene) {
    d->runWithScene(ProbeScene::create("a", &j));
    frames(1);
    d->replaceScene(ProbeScene::create("b", &j));
    frames(1);
    // A replace keeps the stack at one scene where a push would make it two, and the old scene is
    // cleaned up because nothing returns to it.
    EXPECT_EQ(d->getSceneCount(), 1u);
    EXPECT_EQ(d->getRunningScene()->getName(), "b");
    EXPECT_NE(std::find(j.begin(), j.end(), "a.cleanup"), j.end());
}

// Records when it is drawn.
class DrawProbe : public Node {
public:
    static DrawProbe* create(std::string name, std::vector<std::string>* journal) {
        auto* n = new DrawProbe();
        n->init();
        n->setName(std::move(name));
        n->journal_ = journal;
        n->autorelease();
        return n;
    }
    // Uses neither the renderer nor the transform, so the order of drawing can be recorded with a
    // NullRenderer.
    void draw(Renderer*, const AffineTransform&) override { journal_->push_back(getName() + ".draw"); }

private:
    std::vector<std::string>* journal_ = nullptr;
};

TEST_F(SceneStackTest, TheNotificationNodeRunsAndDrawsOverEverySceneUntilReset) {
    NullRenderer renderer;
    d->setRenderer(&renderer);
    auto* scene = ProbeScene::create("a", &j);
    scene->addChild(DrawProbe::create("scene", &j));
    d->runWithScene(scene);
    // The counted reference keeps the node alive past the reset, so it can still be asked whether
    // it is running.
    RefPtr<DrawProbe> toast = DrawProbe::create("toast", &j);
    int ticks = 0;
    toast->schedule([&](float) { ++ticks; }, "tick");
    d->setNotificationNode(toast.get());
    // Unlike a scene, the notification node is running at once, before any frame.
    EXPECT_TRUE(toast->isRunning());
    frames(2);
    d->replaceScene(ProbeScene::create("b", &j));
    frames(2);
    EXPECT_EQ(ticks, 4) << "it keeps running while the scenes change hands";
    // Drawn last, over the running scene.
    auto first = std::find(j.begin(), j.end(), "scene.draw");
    ASSERT_NE(first, j.end());
    // The entry straight after the scene's draw has to be the toast's, which puts it on top within
    // the same frame.
    EXPECT_EQ(*(first + 1), "toast.draw");
    EXPECT_EQ(j.back(), "toast.draw");

    d->reset();
    EXPECT_EQ(d->getNotificationNode(), nullptr);
    EXPECT_FALSE(toast->isRunning());
    // The renderer is a local variable, gone before TearDown runs, so the Director must let go of
    // it here.
    d->setRenderer(nullptr);
}

// Every transition: the incoming scene enters at once, hears "entry finished" only when the effect
// is over, and the outgoing scene exits then (and is cleaned up on a replace, kept on a push).
struct TransitionCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // Takes the duration in seconds and the incoming scene, and returns the transition to hand to
    // the Director in that scene's place.
    std::function<Scene*(float, Scene*)> make;
};

// Joins the Director fixture with the parameter, so each test below runs once for every transition
// in the list.
class TransitionTest : public SceneStackTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionTest, IncomingSceneHearsEntryFinishedWhenTheEffectEnds) {
    auto* a = ProbeScene::create("a", &j);
    d->runWithScene(a);
    frames(1);
    j.clear();
    auto* b = ProbeScene::create("b", &j);
    d->replaceScene(GetParam().make(0.5f, b));
    frames(1);
    EXPECT_EQ(j, (std::vector<std::string>{"a.exitStart", "b.enter"}));
    // At a sixtieth of a second per frame, the 26 frames so far make about 0.43 s of the 0.5 s
    // effect. The 15 after them bring it to about 0.68 s, past the end.
    frames(25);  // well inside the half second
    EXPECT_EQ(std::find(j.begin(), j.end(), "b.entered"), j.end());
    frames(15);
    EXPECT_EQ(d->getRunningScene(), b);
    EXPECT_NE(std::find(j.begin(), j.end(), "b.entered"), j.end());
    EXPECT_NE(std::find(j.begin(), j.end(), "a.exit"), j.end());
    EXPECT_NE(std::find(j.begin(), j.end(), "a.cleanup"), j.end());
    // The scene entered when the effect began, so taking over from the transition as running scene
    // must not enter it again.
    EXPECT_EQ(std::count(j.begin(), j.end(), "b.enter"), 1);
    // An effect may hide, scale or move the incoming scene, and has to leave it visible, at full
    // scale and at the origin.
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->getScale(), 1.0f);
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
}

TEST_P(TransitionTest, PushedThroughATransitionTheOutgoingSceneStaysBelow) {
    auto* a = ProbeScene::create("a", &j);
    d->runWithScene(a);
    frames(1);
    j.clear();
    d->pushScene(GetParam().make(0.2f, ProbeScene::create("b", &j)));
    frames(30);
    EXPECT_EQ(d->getRunningScene()->getName(), "b");
    // Two scenes, "a" and "b": the transition does not stay on the stack as a third once it is
    // over.
    EXPECT_EQ(d->getSceneCount(), 2u);
    EXPECT_EQ(std::find(j.begin(), j.end(), "a.cleanup"), j.end());
    d->popScene();
    frames(1);
    EXPECT_EQ(d->getRunningScene(), a);
}

// In these lambdas `d` is the duration and hides nothing, as the list stands outside the fixture
// whose member has the same name.
INSTANTIATE_TEST_SUITE_P(
    All, TransitionTest,
    ::testing::Values(
        TransitionCase{"fade", [](float d, Scene* s) -> Scene* { return TransitionFade::create(d, s); }},
        TransitionCase{"shrinkGrow",
                       [](float d, Scene* s) -> Scene* { return TransitionShrinkGrow::create(d, s); }},
        TransitionCase{"moveInT",
                       [](float d, Scene* s) -> Scene* { return TransitionMoveInT::create(d, s); }},
        TransitionCase{"pageTurn",
                       [](float d, Scene* s) -> Scene* { return TransitionPageTurn::create(d, s); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SceneStackTest, PausedEngineRunsNoSchedulesOrActions) {
    auto* a = ProbeScene::create("a", &j);
    d->runWithScene(a);
    frames(1);
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    frames(3);
    EXPECT_EQ(ticks, 3);
    d->pause();
    frames(10);
    EXPECT_EQ(ticks, 3);
    d->resume();
    frames(1);
    // One more tick, not eleven: the frames spent paused are not made up for after the resume.
    EXPECT_EQ(ticks, 4);
}

TEST_F(SceneStackTest, StretchMapsTouchesSeparatelyPerAxis) {
    // A 4:3 window: x is squeezed more than y, and the corners still map to the design corners.
    d->setDesignResolutionSize(1920, 1080);
    d->setFrameSize(1024, 768);
    // The scales are 1024/1920 = 0.53 and 768/1080 = 0.71. With one scale for both axes the
    // window's corners could not both meet the design's corners.
    EXPECT_LT(d->getScaleX(), d->getScaleY());
    // Window y runs down from the top and design y runs up from the bottom, so the window's
    // top-left corner is (0, 1080).
    EXPECT_EQ(d->convertToDesign(0, 0), Vec2(0, 1080));
    EXPECT_EQ(d->convertToDesign(1024, 768), Vec2(1920, 0));
    Vec2 mid = d->convertToDesign(512, 384);
    EXPECT_FLOAT_EQ(mid.x, 960);
    EXPECT_FLOAT_EQ(mid.y, 540);
    // The Director is shared with the other tests, so the frame is put back to the size of the
    // design.
    d->setFrameSize(1920, 1080);
}

}  // namespace
