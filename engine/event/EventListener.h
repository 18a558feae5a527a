#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/event/EventController.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventScroll.h"
#include "engine/event/Touch.h"

namespace engine {

class Node;
class EventCustom;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Custom, Controller, Scroll };
    Type getType() const { return type_; }

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    // Bookkeeping of the dispatcher.
    Node* getAssociatedNode() const { return node_; }
    void setAssociatedNode(Node* n) { node_ = n; }
    int getFixedPriority() const { return fixedPriority_; }
    void setFixedPriority(int p) { fixedPriority_ = p; }
    bool isRegistered() const { return registered_; }
    void setRegistered(bool r) { registered_ = r; }
    bool isPaused() const { return paused_; }
    void setPaused(bool p) { paused_ = p; }

protected:
    explicit EventListener(Type t) : type_(t) {}

private:
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
};

// Single-touch listener: a touch whose began handler returns true is claimed by this listener and
// its moved, ended and cancelled events come here. With swallowing on, a claimed touch reaches no
// listener behind this one.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    // A listener whose four callbacks go to the handler's member functions of the same names
    // (onTouchBegan, onTouchMoved, onTouchEnded, onTouchCancelled). The handler must outlive it:
    // register it with the handler's node.
    template <class Handler>
    static EventListenerTouchOneByOne* createFor(Handler* handler, bool swallowTouches);
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

    // Whether a touch beginning at a point (world space) would be claimed, for what must know
    // without sending one (the keyboard's focus). Unset, a swallowing listener is taken to claim
    // every touch, as a modal panel's blocker does; a listener that takes only some (a HUD's slots)
    // says which.
    std::function<bool(Vec2 world)> wouldClaim;

    std::vector<Touch*>& claimedTouches() { return claimed_; }

private:
    bool swallow_ = false;
    std::vector<Touch*> claimed_;
};

template <class Handler>
EventListenerTouchOneByOne* EventListenerTouchOneByOne::createFor(Handler* handler, bool swallowTouches) {
    EventListenerTouchOneByOne* l = create();
    if (!l) return nullptr;
    l->setSwallowTouches(swallowTouches);
    l->onTouchBegan = [handler](Touch* t, Event* e) { return handler->onTouchBegan(t, e); };
    l->onTouchMoved = [handler](Touch* t, Event* e) { handler->onTouchMoved(t, e); };
    l->onTouchEnded = [handler](Touch* t, Event* e) { handler->onTouchEnded(t, e); };
    l->onTouchCancelled = [handler](Touch* t, Event* e) { handler->onTouchCancelled(t, e); };
    return l;
}

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;
};

// A game controller's buttons and sticks (see EventController).
class EventListenerController : public EventListener {
public:
    static EventListenerController* create();
    EventListenerController() : EventListener(Type::Controller) {}
    std::function<void(EventController::Button, Event*)> onButtonPressed;
    std::function<void(EventController::Button, Event*)> onButtonReleased;
    std::function<void(EventController::Axis, float value, Event*)> onAxisMoved;
};

// The mouse wheel (see EventScroll); a scene-graph listener of something that scrolls.
class EventListenerScroll : public EventListener {
public:
    static EventListenerScroll* create();
    EventListenerScroll() : EventListener(Type::Scroll) {}
    std::function<void(EventScroll*)> onScroll;
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& name, std::function<void(EventCustom*)> cb);
    EventListenerCustom() : EventListener(Type::Custom) {}
    const std::string& getEventName() const { return name_; }
    std::function<void(EventCustom*)> onEvent;

private:
    std::string name_;
    friend class EventDispatcher;
};

}  // namespace engine
