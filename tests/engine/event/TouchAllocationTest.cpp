// A drag is a stream of moves, one a frame: delivering them must not touch the heap. This program
// counts every operator new so the test can see it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {
std::atomic<long> gNews{0};
}

namespace {
void* counted(std::size_t n) {
    ++gNews;
    return std::malloc(n ? n : 1);
}
}  // namespace

// Every form, so nothing allocated by one family is freed by another.
void* operator new(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace engine;

TEST(TouchAllocation, MovesAndKeysAreDeliveredWithoutAllocating) {
    auto* d = Director::getInstance();
    d->reset();
    auto* scene = Scene::create();
    for (int i = 0; i < 8; ++i) {
        auto* layer = Layer::create();
        layer->setKeyboardEnabled(true);
        scene->addChild(layer, i % 3);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [](Touch*, Event*) { return true; };
        l->onTouchMoved = [](Touch*, Event*) {};
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    }
    d->runWithScene(scene);
    d->mainLoop();
    RefPtr<Touch> t = new Touch();
    t->release();
    t->setTouchInfo(0, {10, 10});
    auto* ed = d->getEventDispatcher();
    ed->dispatchTouch(EventTouch::EventCode::BEGAN, t);
    ed->dispatchTouch(EventTouch::EventCode::MOVED, t);  // warm-up: the reused list grows once
    ed->dispatchKey(EventKeyboard::KeyCode::KEY_BACK, false);
    const long before = gNews.load();
    for (int i = 0; i < 100; ++i) {
        t->setTouchInfo(0, {10.0f + static_cast<float>(i), 10});
        ed->dispatchTouch(EventTouch::EventCode::MOVED, t);
    }
    ed->dispatchKey(EventKeyboard::KeyCode::KEY_BACK, true);
    EXPECT_EQ(gNews.load() - before, 0);
    ed->dispatchTouch(EventTouch::EventCode::ENDED, t);
    d->reset();
}
