/*
 * Each factory returns an autoreleased listener, so a caller that keeps one needs a reference of
 * its own, as ControlListeners has through RefPtr.
 */
#include "engine/event/EventListener.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerController* EventListenerController::create() {
    auto* l = new EventListenerController();
    l->autorelease();
    return l;
}

EventListenerScroll* EventListenerScroll::create() {
    auto* l = new EventListenerScroll();
    l->autorelease();
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& name,
                                                 std::function<void(EventCustom*)> cb) {
    auto* l = new EventListenerCustom();
    // Copied, so the caller's string may go away; the dispatcher compares this name with that of
    // each custom event to find its listeners.
    l->name_ = name;
    l->onEvent = std::move(cb);
    l->autorelease();
    return l;
}

}  // namespace engine
