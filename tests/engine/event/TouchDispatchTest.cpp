/*
 * Checks who receives touches, keys and custom events, and in what order. The fixture runs an
 * empty scene on the shared `Director`; `listen` hangs a logging listener on a node, `tap` sends
 * one touch through began, moved and ended, and the tests compare `log` with the exact sequence
 * expected. The handlers ignore where the touch is, so the order depends on the node tree, the
 * priorities and the claim and swallow settings alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class TouchDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The director is shared by the whole process, so it is reset before and after each test
        // to keep scenes and listeners from carrying over.
        d->reset();
        scene = Scene::create();
        d->runWithScene(scene);
        // One pass of the main loop lets the scene change take effect before a test sends events.
        d->mainLoop();
    }
    void TearDown() override { d->reset(); }

    // A listener on `node` that logs its calls as "<name>.<phase>".
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // `name` and `claim` are captured by value, since the handlers run long after `listen` has
        // returned. The value returned here decides whether the listener gets the later phases.
        l->onTouchBegan = [=, this](Touch*, Event*) {
            log.push_back(name + ".began");
            return claim;
        };
        l->onTouchMoved = [=, this](Touch*, Event*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [=, this](Touch*, Event*) { log.push_back(name + ".ended"); };
        l->onTouchCancelled = [=, this](Touch*, Event*) { log.push_back(name + ".cancelled"); };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    void tap() {
        RefPtr<Touch> t = new Touch();
        // Drops the reference from `new`, leaving the `RefPtr` as the owner until `tap` returns.
        t->release();
        t->setTouchInfo(0, {10, 10});
        auto* ed = d->getEventDispatcher();
        ed->dispatchTouch(EventTouch::EventCode::BEGAN, t);
        ed->dispatchTouch(EventTouch::EventCode::MOVED, t);
        ed->dispatchTouch(EventTouch::EventCode::ENDED, t);
    }

    Director* d = Director::getInstance();
    Scene* scene = nullptr;
    std::vector<std::string> log;
};

TEST_F(TouchDispatchTest, FrontMostNodeFirstAndSwallowingStopsTheRest) {
    Node* back = Node::create();
    Node* front = Node::create();
    // Added before `back`, so arrival order would put it behind; the higher z is what brings it to
    // the front.
    scene->addChild(front, 2);
    scene->addChild(back, 1);
    listen(back, "back", true, false);
    listen(front, "front", true, true);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"front.began", "front.moved", "front.ended"}));
}

TEST_F(TouchDispatchTest, WithoutSwallowingBothClaimAndFollowUpsGoOnlyToClaimers) {
    Node* back = Node::create();
    Node* front = Node::create();
    Node* middle = Node::create();
    scene->addChild(back, 0);
    scene->addChild(middle, 0);
    scene->addChild(front, 0);  // same z: later arrival is drawn later, so is in front
    listen(back, "back", true, false);
    listen(middle, "middle", false, true);  // swallows, but never claims
    listen(front, "front", true, false);
    tap();
    // "middle" is asked once and gets no follow-ups. Its swallow setting has no effect without a
    // claim, so "back" is still asked.
    EXPECT_EQ(log, (std::vector<std::string>{"front.began", "middle.began", "back.began", "front.moved",
                                             "back.moved", "front.ended", "back.ended"}));
}

TEST_F(TouchDispatchTest, ChildrenDrawnOverTheirParentAreAskedFirstNegativeZBehind) {
    Node* parent = Node::create();
    Node* over = Node::create();
    Node* under = Node::create();
    scene->addChild(parent);
    parent->addChild(over, 1);
    parent->addChild(under, -1);
    listen(parent, "parent", false, false);
    listen(over, "over", false, false);
    listen(under, "under", false, false);
    tap();
    // The exact reverse of drawing order: the child at -1 is drawn before its parent and the child
    // at 1 after it.
    EXPECT_EQ(log, (std::vector<std::string>{"over.began", "parent.began", "under.began"}));
}

TEST_F(TouchDispatchTest, FixedPrioritiesBracketTheSceneGraphAndPausedOrOffstageNodesAreSkipped) {
    Node* n = Node::create();
    scene->addChild(n);
    listen(n, "graph", false, false);
    // No parent holds this node, so the `RefPtr` keeps it alive. Its listener claims and swallows,
    // so reaching it would add to the log and could also silence the others.
    RefPtr<Node> offstage = Node::create();
    listen(offstage, "offstage", true, true);
    auto* early = EventListenerTouchOneByOne::create();
    early->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("early.began");
        return false;
    };
    auto* late = EventListenerTouchOneByOne::create();
    late->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("late.began");
        return false;
    };
    // Registered in the opposite order to the one expected, so the numbers must decide: -5 runs
    // before the scene graph and 5 after it.
    d->getEventDispatcher()->addEventListenerWithFixedPriority(late, 5);
    d->getEventDispatcher()->addEventListenerWithFixedPriority(early, -5);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"early.began", "graph.began", "late.began"}));
    log.clear();
    // Pausing the node silences the listener tied to it, while those with fixed priorities have no
    // node and go on.
    n->pause();
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"early.began", "late.began"}));
}

TEST_F(TouchDispatchTest, ListenerRemovedDuringDispatchIsSafeAndCustomEventsCarryData) {
    Node* n = Node::create();
    scene->addChild(n);
    auto* l = listen(n, "n", true, true);
    // Replaces the handler from `listen` with one that removes its own listener while it is
    // running. The second tap must then add nothing to the log.
    l->onTouchEnded = [&](Touch*, Event*) {
        log.push_back("n.ended");
        d->getEventDispatcher()->removeEventListener(l);
    };
    tap();
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"n.began", "n.moved", "n.ended"}));

    int got = 0;
    // User data travels as an untyped pointer, so sender and handler must agree on the type, here
    // `int`.
    d->getEventDispatcher()->addCustomEventListener(
        "ping", [&](EventCustom* e) { got = *static_cast<int*>(e->getUserData()); });
    int value = 42;
    d->getEventDispatcher()->dispatchCustomEvent("ping", &value);
    EXPECT_EQ(got, 42);
    d->getEventDispatcher()->removeCustomEventListeners("ping");
    value = 7;
    d->getEventDispatcher()->dispatchCustomEvent("ping", &value);
    // The 7 never arrives, so `got` keeps the value from the first dispatch.
    EXPECT_EQ(got, 42);
}

TEST_F(TouchDispatchTest, KeyReleaseReachesKeyboardLayersOfTheRunningSceneOnly) {
    struct KeyLayer : Layer {
        std::vector<int>* seen = nullptr;
        void onKeyReleased(EventKeyboard::KeyCode c, Event*) override {
            seen->push_back(static_cast<int>(c));
        }
    };
    std::vector<int> seen;
    auto* layer = new KeyLayer();
    layer->init();
    layer->autorelease();
    // Set before the layer joins the scene, because the handler uses the pointer without checking
    // it.
    layer->seen = &seen;
    layer->setKeyboardEnabled(true);
    scene->addChild(layer);
    d->getEventDispatcher()->dispatchKey(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    d->getEventDispatcher()->dispatchKey(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    // One entry for two dispatches: the press (`true`) is not a release, and the escape key is
    // reported as `KEY_BACK`.
    EXPECT_EQ(seen, (std::vector<int>{static_cast<int>(EventKeyboard::KeyCode::KEY_BACK)}));
    // The old scene and its keyboard layer still exist beneath the new one, but the scene is no
    // longer running, so the next release must not reach the layer.
    d->pushScene(Scene::create());
    d->mainLoop();
    d->getEventDispatcher()->dispatchKey(EventKeyboard::KeyCode::KEY_BACKSPACE, false);
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
