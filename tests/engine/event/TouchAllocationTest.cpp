// A drag is a stream of moves, one a frame: delivering them must not touch the heap.
#include <gtest/gtest.h>

#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "support/AllocationCounter.h"

using namespace engine;

TEST(TouchAllocation, MovesAndKeysAreDeliveredWithoutAllocating) {
    auto* d = Director::getInstance();
    d->reset();
    auto* scene = Scene::create();
    for (int i = 0; i < 8; ++i) {
        auto* layer = Layer::create();
        layer->setKeyboardEnabled(true);
        // Three z orders with siblings sharing each, so listeners are ordered by z and by arrival.
        scene->addChild(layer, i % 3);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [](Touch*, Event*) { return true; };
        l->onTouchMoved = [](Touch*, Event*) {};
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    }
    d->runWithScene(scene);
    d->mainLoop();
    RefPtr<Touch> t = new Touch();
    // `new` leaves one reference and the `RefPtr` holds another; dropping the first makes `t` the
    // sole owner.
    t->release();
    t->setTouchInfo(0, {10, 10});
    auto* ed = d->getEventDispatcher();
    ed->dispatchTouch(EventTouch::EventCode::BEGAN, t);
    ed->dispatchTouch(EventTouch::EventCode::MOVED, t);  // warm-up: the reused list grows once
    ed->dispatchKey(EventKeyboard::KeyCode::KEY_BACK, false);
    // Read after a move and a key have gone through once, so one-time growth is not counted
    // against the loop.
    const long before = test::allocationCount();
    for (int i = 0; i < 100; ++i) {
        t->setTouchInfo(0, {10.0f + static_cast<float>(i), 10});
        ed->dispatchTouch(EventTouch::EventCode::MOVED, t);
    }
    // The warm-up sent a release; the counted key is a press.
    ed->dispatchKey(EventKeyboard::KeyCode::KEY_BACK, true);
    // Checked before ENDED, so whatever ending the touch costs stays outside the count.
    EXPECT_EQ(test::allocationCount() - before, 0);
    ed->dispatchTouch(EventTouch::EventCode::ENDED, t);
    d->reset();
}
