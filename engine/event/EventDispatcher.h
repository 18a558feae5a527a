#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Vector.h"
#include "engine/event/EventListener.h"
#include "engine/node/NodeListeners.h"

namespace engine {

class Node;

// Delivers touches, key presses and custom events to listeners.
//
// Touch order: listeners with a negative fixed priority (ascending), then scene-graph listeners from
// the front-most node in draw order to the back-most, then positive fixed priorities (ascending).
// Scene-graph listeners of nodes that are not running or are paused are skipped; visibility is the
// listener's own business (widgets test it in their hit test), as a hidden layer may still block.
class EventDispatcher : public NodeListeners {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    ~EventDispatcher() override;

    // The tree whose nodes' listeners take part: the running scene, named by the director each time
    // it changes (null: none). While `changingHands` (a transition runs) no touch is delivered.
    void setSceneRoot(Node* root, bool changingHands);

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                std::function<void(EventCustom*)> cb);

    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& name);
    void removeEventListenersForTarget(Node* node, bool recursive = false) override;
    void pauseEventListenersForTarget(Node* node, bool recursive = false) override;
    void resumeEventListenersForTarget(Node* node, bool recursive = false) override;
    void removeAllEventListeners();

    void dispatchEvent(Event* event);
    // The name is only read during the call; nothing of it is copied.
    void dispatchCustomEvent(std::string_view name, void* userData = nullptr);
    // Delivers one touch phase; the main loop and the test harness call this.
    void dispatchTouch(EventTouch::EventCode code, Touch* touch);
    void dispatchKey(EventKeyboard::KeyCode code, bool pressed);
    // A controller's button or stick, and the mouse wheel, to their listeners in delivery order
    // until one stops the event.
    void dispatchControllerButton(int controller, EventController::Button button, bool pressed);
    void dispatchControllerAxis(int controller, EventController::Axis axis, float value);
    void dispatchScroll(Vec2 at, float dx, float dy);

    // The running scene's touch listeners in the order a touch would reach them, for what must
    // know where a touch would go without sending one (keyboard focus).
    void touchListenersInOrder(std::vector<EventListenerTouchOneByOne*>& out);

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    void dispatchTouchEvent(EventTouch* ev, Touch* touch);
    // Numbers the running scene's nodes in draw order for this pass.
    void numberRunningScene();
    // The listeners of one type in delivery order, into `out`; nothing is allocated once `out`
    // has grown to the listener count.
    void collectInOrder(EventListener::Type type, std::vector<EventListener*>& out);
    std::vector<EventListener*> borrowList();
    void returnList(std::vector<EventListener*>& list);
    bool listenerActive(EventListener* l) const;
    void flushPendingRemovals();

    Vector<EventListener> listeners_;
    std::vector<EventListener*> toRemove_;
    // The listeners one event goes to, kept between dispatches so that finding them allocates
    // nothing once it has grown; a dispatch inside a handler makes its own.
    std::vector<EventListener*> targets_;
    Node* root_ = nullptr;
    bool rootChangingHands_ = false;
    std::uint32_t pass_ = 0;
    int dispatching_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
