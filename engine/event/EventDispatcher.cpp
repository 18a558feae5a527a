/*
 * Picks the listeners for an event and calls them in turn until one stops the event or, for
 * touches, swallows it. Touch, keyboard, controller and scroll events go through collectInOrder,
 * which renumbers the scene and sorts; custom events take their listeners in order of
 * registration, whatever the priority. Handlers may add or remove listeners and dispatch again:
 * dispatching_ counts the nesting, a removal meanwhile only marks the listener, and the outermost
 * dispatch erases it from the list at its end. For this reason listenerActive is asked right
 * before each call and not once for the whole list.
 */
#include "engine/event/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/node/Node.h"

namespace engine {
namespace {

// Draw order of every node of the running scene: a node is drawn after its negative-z children and
// before the others, so that is the order we number them in.
void numberInDrawOrder(Node* node, std::uint32_t pass, int& next) {
    // The two loops below need the children in ascending z, with the negative ones at the head of
    // the list.
    node->sortAllChildren();
    const auto& kids = node->getChildren().raw();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(kids[i], pass, next);
    // With childless children at z -1, 0 and 2, the child at -1 gets 0, this node 1, and the other
    // two 2 and 3.
    node->setEventOrder(pass, next++);
    for (; i < kids.size(); ++i) numberInDrawOrder(kids[i], pass, next);
}

// Where a listener goes in delivery order: negative fixed priorities, then the scene graph
// (front-most first), then the other fixed priorities; ties keep the order of registration.
int rankGroup(const EventListener* l) {
    if (l->getAssociatedNode()) return 1;
    return l->getFixedPriority() < 0 ? 0 : 2;
}

// Scene nodes compare by descending number, so the node drawn last is asked first, while fixed
// priorities compare ascending. Listeners at 3, -1, -5 and one on a node come out as -5, -1, the
// node's, 3.
bool deliveredBefore(const EventListener* a, const EventListener* b) {
    int ga = rankGroup(a), gb = rankGroup(b);
    if (ga != gb) return ga < gb;
    if (ga == 1) return a->getAssociatedNode()->getEventOrder() > b->getAssociatedNode()->getEventOrder();
    return a->getFixedPriority() < b->getFixedPriority();
}

// Stable and allocation-free; listener lists are short.
void insertionSort(std::vector<EventListener*>& v) {
    for (std::size_t i = 1; i < v.size(); ++i) {
        EventListener* x = v[i];
        std::size_t j = i;
        // x moves left only past entries it must strictly precede, so equal ones stay in the order
        // they came in.
        for (; j > 0 && deliveredBefore(x, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = x;
    }
}

// A node counts as under itself, and a null node is under nothing.
bool isUnder(const Node* n, const Node* ancestor) {
    for (; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

}  // namespace

// Listeners may be held elsewhere and outlive the dispatcher; this resets their registered flag
// and node so that they don't claim to be registered still.
EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

void EventDispatcher::setSceneRoot(Node* root, bool changingHands) {
    // Kept as a plain pointer and walked at each collection, so a new root or null must be set
    // before the old tree is destroyed.
    root_ = root;
    rootChangingHands_ = changingHands;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener that is already registered keeps its present node or priority; to move it, remove
    // it first.
    if (!listener || !node || listener->isRegistered()) return;
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    // A paused flag left from an earlier registration would keep the listener silent. The
    // fixed-priority version needs no such reset, as listenerActive reads the flag only for
    // listeners with a node.
    listener->setPaused(false);
    listeners_.pushBack(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener || listener->isRegistered()) return;
    if (priority == 0) priority = 1;  // 0 is reserved for scene-graph listeners
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(priority);
    listener->setRegistered(true);
    listeners_.pushBack(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> cb) {
    auto* l = EventListenerCustom::create(name, std::move(cb));
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->isRegistered()) return;
    // Lowered at once, even in the middle of a dispatch, so the listener gets no further call from
    // the event under way.
    listener->setRegistered(false);
    listener->setAssociatedNode(nullptr);
    // Running dispatches hold plain pointers to the listeners they collected, and a handler may be
    // removing its own listener. The list entry therefore stays until the outermost dispatch is
    // done.
    if (dispatching_ > 0) {
        toRemove_.push_back(listener);
    } else {
        listeners_.eraseObject(listener);
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    // Gathered first, because removeEventListener may erase from the very list this loop walks.
    std::vector<EventListener*> victims;
    for (auto* l : listeners_)
        if (l->getType() == EventListener::Type::Custom &&
            static_cast<EventListenerCustom*>(l)->getEventName() == name)
            victims.push_back(l);
    for (auto* l : victims) removeEventListener(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    std::vector<EventListener*> victims;
    for (auto* l : listeners_) {
        Node* n = l->getAssociatedNode();
        // isUnder climbs the parent links, so a recursive call reaches only descendants that are
        // still attached.
        if (n && (n == node || (recursive && isUnder(n, node)))) victims.push_back(l);
    }
    for (auto* l : victims) removeEventListener(l);
}

// Marks only the listeners registered now; one added to the node afterwards starts unpaused.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    for (auto* l : listeners_) {
        Node* n = l->getAssociatedNode();
        if (n && (n == node || (recursive && isUnder(n, node)))) l->setPaused(true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    for (auto* l : listeners_) {
        Node* n = l->getAssociatedNode();
        if (n && (n == node || (recursive && isUnder(n, node)))) l->setPaused(false);
    }
}

void EventDispatcher::removeAllEventListeners() {
    for (auto* l : listeners_) {
        l->setRegistered(false);
        l->setAssociatedNode(nullptr);
    }
    if (dispatching_ > 0) {
        for (auto* l : listeners_) toRemove_.push_back(l);
    } else {
        listeners_.clear();
    }
}

void EventDispatcher::flushPendingRemovals() {
    // Each dispatch calls this after lowering the count, so a nested one returns here and leaves
    // the erasing to the outermost.
    if (dispatching_ > 0 || toRemove_.empty()) return;
    std::vector<EventListener*> victims;
    victims.swap(toRemove_);
    for (auto* l : victims) listeners_.eraseObject(l);
}

bool EventDispatcher::listenerActive(EventListener* l) const {
    if (!l->isRegistered() || !l->isEnabled()) return false;
    Node* n = l->getAssociatedNode();
    if (!n) return true;
    // Only listeners tied to a node can be paused or depend on a running node; a fixed-priority
    // one needs just to be registered and enabled.
    return !l->isPaused() && n->isRunning();
}

void EventDispatcher::numberRunningScene() {
    // Nodes keep the pass that last numbered them, so a new pass value outdates every old number
    // without a walk to clear them. After 4294967295 the counter wraps to 0 and goes on at 1.
    if (++pass_ == 0) pass_ = 1;  // 0 is what a fresh node has
    int next = 0;
    if (root_) numberInDrawOrder(root_, pass_, next);
}

void EventDispatcher::collectInOrder(EventListener::Type type, std::vector<EventListener*>& out) {
    out.clear();
    numberRunningScene();
    for (auto* l : listeners_) {
        // Listeners removed during a dispatch are still in the list until the flush, hence the
        // second test.
        if (l->getType() != type || !l->isRegistered()) continue;
        // Scene-graph listeners take part only while their node is in the running scene.
        if (Node* n = l->getAssociatedNode(); n && !n->hasEventOrder(pass_)) continue;
        out.push_back(l);
    }
    // The list is in order of registration up to here, and the stable sort keeps that order among
    // equals.
    insertionSort(out);
}

std::vector<EventListener*> EventDispatcher::borrowList() {
    std::vector<EventListener*> list;
    // Takes the buffer away and leaves targets_ empty, so a dispatch from inside a handler gets a
    // vector of its own and cannot overwrite the one an outer loop is walking.
    list.swap(targets_);
    list.clear();
    return list;
}

void EventDispatcher::returnList(std::vector<EventListener*>& list) {
    list.clear();
    // The larger buffer wins: if a nested dispatch handed back room for 8 and this one has room
    // for 32, the 32 are kept for the next event.
    if (list.capacity() > targets_.capacity()) list.swap(targets_);
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code, Touch* touch) {
    if (!enabled_ || !touch) return;
    // No touches while scenes change hands.
    if (rootChangingHands_) return;
    EventTouch ev(code);
    ev.retain();  // lives on the stack; keep handlers from freeing it
    dispatchTouchEvent(&ev, touch);
}

// BEGAN is offered to the active listeners in order, later phases only to those that hold this
// Touch in their claimed list. Claims are matched by pointer, so one touch must come with the same
// Touch object in all its phases.
void EventDispatcher::dispatchTouchEvent(EventTouch* ev, Touch* touch) {
    ++dispatching_;
    std::vector<EventListener*> order = borrowList();
    collectInOrder(EventListener::Type::TouchOneByOne, order);
    const auto code = ev->getEventCode();
    for (auto* base : order) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        auto& claimed = l->claimedTouches();
        auto it = std::find(claimed.begin(), claimed.end(), touch);
        const bool isClaimer = it != claimed.end();
        if (code != EventTouch::EventCode::BEGAN && !isClaimer) continue;
        if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
            // Dropped before the activity test, so that a listener paused or disabled when the
            // touch ends doesn't keep the pointer, and before the handler, which may dispatch
            // again.
            if (isClaimer) claimed.erase(it);
        }
        if (!listenerActive(l)) continue;
        ev->setCurrentTarget(l->getAssociatedNode());
        bool swallowNow = false;
        switch (code) {
            case EventTouch::EventCode::BEGAN:
                if (l->onTouchBegan && l->onTouchBegan(touch, ev)) {
                    // The handler may have removed its own listener, which then gets no claim,
                    // though the touch is still swallowed if swallowing is on. Without swallowing
                    // the touch goes on, so several listeners can claim it and each gets its later
                    // phases.
                    if (l->isRegistered()) l->claimedTouches().push_back(touch);
                    swallowNow = l->isSwallowTouches();
                }
                break;
            case EventTouch::EventCode::MOVED:
                if (l->onTouchMoved) l->onTouchMoved(touch, ev);
                swallowNow = l->isSwallowTouches();
                break;
            case EventTouch::EventCode::ENDED:
                if (l->onTouchEnded) l->onTouchEnded(touch, ev);
                swallowNow = l->isSwallowTouches();
                break;
            case EventTouch::EventCode::CANCELLED:
                if (l->onTouchCancelled) l->onTouchCancelled(touch, ev);
                swallowNow = l->isSwallowTouches();
                break;
        }
        if (swallowNow || ev->isStopped()) break;
    }
    returnList(order);
    // The count must drop before the flush, which does nothing while it is above zero.
    --dispatching_;
    flushPendingRemovals();
}

void EventDispatcher::dispatchKey(EventKeyboard::KeyCode code, bool pressed) {
    if (!enabled_) return;
    EventKeyboard ev(code, pressed);
    ev.retain();
    dispatchEvent(&ev);
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled_ || !event) return;
    // A touch needs its Touch object and the handling of claims, which this path doesn't have.
    if (event->getType() == Event::Type::Touch) {
        log("engine: dispatch touches through dispatchTouch");
        return;
    }
    ++dispatching_;
    // Borrowed for this dispatch (the handlers may dispatch again); handed back after it.
    std::vector<EventListener*> targets = borrowList();
    if (event->getType() == Event::Type::Keyboard) {
        collectInOrder(EventListener::Type::Keyboard, targets);
        auto* kev = static_cast<EventKeyboard*>(event);
        for (auto* base : targets) {
            if (!listenerActive(base)) continue;
            auto* l = static_cast<EventListenerKeyboard*>(base);
            event->setCurrentTarget(l->getAssociatedNode());
            auto& handler = kev->isPressed() ? l->onKeyPressed : l->onKeyReleased;
            if (handler) handler(kev->getKeyCode(), event);
            if (event->isStopped()) break;
        }
    } else if (event->getType() == Event::Type::Controller) {
        collectInOrder(EventListener::Type::Controller, targets);
        auto* cev = static_cast<EventController*>(event);
        for (auto* base : targets) {
            if (!listenerActive(base)) continue;
            auto* l = static_cast<EventListenerController*>(base);
            event->setCurrentTarget(l->getAssociatedNode());
            switch (cev->getKind()) {
                case EventController::Kind::ButtonPressed:
                    // A callback that is not set is passed over, and the event goes on to the next
                    // listener.
                    if (l->onButtonPressed) l->onButtonPressed(cev->getButton(), event);
                    break;
                case EventController::Kind::ButtonReleased:
                    if (l->onButtonReleased) l->onButtonReleased(cev->getButton(), event);
                    break;
                case EventController::Kind::AxisMoved:
                    if (l->onAxisMoved) l->onAxisMoved(cev->getAxis(), cev->getValue(), event);
                    break;
            }
            if (event->isStopped()) break;
        }
    } else if (event->getType() == Event::Type::Scroll) {
        collectInOrder(EventListener::Type::Scroll, targets);
        for (auto* base : targets) {
            if (!listenerActive(base)) continue;
            auto* l = static_cast<EventListenerScroll*>(base);
            event->setCurrentTarget(l->getAssociatedNode());
            if (l->onScroll) l->onScroll(static_cast<EventScroll*>(event));
            if (event->isStopped()) break;
        }
    } else {
        auto* cev = static_cast<EventCustom*>(event);
        // Matching listeners are copied out before any is called, so one that a handler adds
        // misses this event and the list can grow without upsetting the loop. No scene numbering
        // is involved: a listener on a node needs that node to be running, not to lie under the
        // root.
        for (auto* l : listeners_)
            if (l->getType() == EventListener::Type::Custom &&
                static_cast<EventListenerCustom*>(l)->getEventName() == cev->getEventName())
                targets.push_back(l);
        for (auto* base : targets) {
            if (!listenerActive(base)) continue;
            auto* l = static_cast<EventListenerCustom*>(base);
            if (l->onEvent) l->onEvent(cev);
            if (event->isStopped()) break;
        }
    }
    returnList(targets);
    --dispatching_;
    flushPendingRemovals();
}

void EventDispatcher::dispatchControllerButton(int controller, EventController::Button button, bool pressed) {
    if (!enabled_) return;
    EventController ev(controller, button, pressed);
    ev.retain();  // lives on the stack; keep handlers from freeing it
    dispatchEvent(&ev);
}

void EventDispatcher::dispatchControllerAxis(int controller, EventController::Axis axis, float value) {
    if (!enabled_) return;
    EventController ev(controller, axis, value);
    ev.retain();
    dispatchEvent(&ev);
}

void EventDispatcher::dispatchScroll(Vec2 at, float dx, float dy) {
    if (!enabled_) return;
    EventScroll ev(at, dx, dy);
    ev.retain();
    dispatchEvent(&ev);
}

void EventDispatcher::touchListenersInOrder(std::vector<EventListenerTouchOneByOne*>& out) {
    out.clear();
    std::vector<EventListener*> order = borrowList();
    collectInOrder(EventListener::Type::TouchOneByOne, order);
    // The caller gets plain pointers, good only until listeners are removed or the scene changes,
    // so the list should be asked for anew each time.
    for (EventListener* l : order)
        if (listenerActive(l)) out.push_back(static_cast<EventListenerTouchOneByOne*>(l));
    returnList(order);
}

void EventDispatcher::dispatchCustomEvent(std::string_view name, void* userData) {
    // Event and borrowed name last only for this call; a handler that needs either later must copy
    // what it wants.
    EventCustom ev(EventCustom::BorrowName{}, name);
    ev.retain();
    ev.setUserData(userData);
    dispatchEvent(&ev);
}

}  // namespace engine
