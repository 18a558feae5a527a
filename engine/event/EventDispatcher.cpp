#include "engine/event/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace engine {
namespace {

// Draw order of every node of the running scene: a node is drawn after its negative-z children and
// before the others, so that is the order we number them in.
void numberInDrawOrder(Node* node, std::unordered_map<const Node*, int>& order, int& next) {
    node->sortAllChildren();
    const auto& kids = node->getChildren().raw();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) numberInDrawOrder(kids[i], order, next);
    order[node] = next++;
    for (; i < kids.size(); ++i) numberInDrawOrder(kids[i], order, next);
}

bool isUnder(const Node* n, const Node* ancestor) {
    for (; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

}  // namespace

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->isRegistered()) return;
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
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
    listener->setRegistered(false);
    listener->setAssociatedNode(nullptr);
    if (dispatching_ > 0) {
        toRemove_.push_back(listener);
    } else {
        listeners_.eraseObject(listener);
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    std::vector<EventListener*> victims;
    for (auto* l : listeners_)
        if (l->getType() == EventListener::Type::Custom && static_cast<EventListenerCustom*>(l)->getEventName() == name)
            victims.push_back(l);
    for (auto* l : victims) removeEventListener(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    std::vector<EventListener*> victims;
    for (auto* l : listeners_) {
        Node* n = l->getAssociatedNode();
        if (n && (n == node || (recursive && isUnder(n, node)))) victims.push_back(l);
    }
    for (auto* l : victims) removeEventListener(l);
}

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
    if (dispatching_ > 0 || toRemove_.empty()) return;
    std::vector<EventListener*> victims;
    victims.swap(toRemove_);
    for (auto* l : victims) listeners_.eraseObject(l);
}

bool EventDispatcher::listenerActive(EventListener* l) const {
    if (!l->isRegistered() || !l->isEnabled()) return false;
    Node* n = l->getAssociatedNode();
    if (!n) return true;
    return !l->isPaused() && n->isRunning();
}

std::vector<EventListener*> EventDispatcher::sortedTouchListeners() {
    std::vector<EventListener*> negative, graph, positive;
    for (auto* l : listeners_) {
        if (l->getType() != EventListener::Type::TouchOneByOne || !l->isRegistered()) continue;
        if (l->getAssociatedNode())
            graph.push_back(l);
        else if (l->getFixedPriority() < 0)
            negative.push_back(l);
        else
            positive.push_back(l);
    }
    auto byPriority = [](EventListener* a, EventListener* b) { return a->getFixedPriority() < b->getFixedPriority(); };
    std::stable_sort(negative.begin(), negative.end(), byPriority);
    std::stable_sort(positive.begin(), positive.end(), byPriority);

    if (!graph.empty()) {
        std::unordered_map<const Node*, int> order;
        int next = 0;
        if (Scene* running = Director::getInstance()->getRunningScene()) numberInDrawOrder(running, order, next);
        // Only listeners of nodes in the running scene take part; the front-most comes first.
        graph.erase(std::remove_if(graph.begin(), graph.end(),
                                   [&](EventListener* l) { return !order.count(l->getAssociatedNode()); }),
                    graph.end());
        std::stable_sort(graph.begin(), graph.end(), [&](EventListener* a, EventListener* b) {
            return order[a->getAssociatedNode()] > order[b->getAssociatedNode()];
        });
    }
    std::vector<EventListener*> all;
    all.reserve(negative.size() + graph.size() + positive.size());
    all.insert(all.end(), negative.begin(), negative.end());
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), positive.begin(), positive.end());
    return all;
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code, Touch* touch) {
    if (!enabled_ || !touch) return;
    // No touches while scenes change hands.
    if (dynamic_cast<TransitionScene*>(Director::getInstance()->getRunningScene())) return;
    EventTouch ev(code);
    ev.retain();  // lives on the stack; keep handlers from freeing it
    dispatchTouchEvent(&ev, touch);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* ev, Touch* touch) {
    ++dispatching_;
    std::vector<EventListener*> order = sortedTouchListeners();
    const auto code = ev->getEventCode();
    for (auto* base : order) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base);
        auto& claimed = l->claimedTouches();
        auto it = std::find(claimed.begin(), claimed.end(), touch);
        const bool isClaimer = it != claimed.end();
        if (code != EventTouch::EventCode::BEGAN && !isClaimer) continue;
        if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
            if (isClaimer) claimed.erase(it);
        }
        if (!listenerActive(l)) continue;
        ev->setCurrentTarget(l->getAssociatedNode());
        bool swallowNow = false;
        switch (code) {
            case EventTouch::EventCode::BEGAN:
                if (l->onTouchBegan && l->onTouchBegan(touch, ev)) {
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
    if (event->getType() == Event::Type::Touch) {
        log("engine: dispatch touches through dispatchTouch");
        return;
    }
    ++dispatching_;
    // Borrowed for this dispatch (the handlers may dispatch again); handed back after it.
    std::vector<EventListener*> targets;
    targets.swap(targets_);
    targets.clear();
    if (event->getType() == Event::Type::Keyboard) {
        std::unordered_map<const Node*, int> order;
        int next = 0;
        if (Scene* running = Director::getInstance()->getRunningScene()) numberInDrawOrder(running, order, next);
        std::vector<EventListener*> graph, fixed;
        for (auto* l : listeners_) {
            if (l->getType() != EventListener::Type::Keyboard) continue;
            if (l->getAssociatedNode()) {
                if (order.count(l->getAssociatedNode())) graph.push_back(l);
            } else {
                fixed.push_back(l);
            }
        }
        std::stable_sort(graph.begin(), graph.end(), [&](EventListener* a, EventListener* b) {
            return order[a->getAssociatedNode()] > order[b->getAssociatedNode()];
        });
        targets.insert(targets.end(), graph.begin(), graph.end());
        targets.insert(targets.end(), fixed.begin(), fixed.end());
        auto* kev = static_cast<EventKeyboard*>(event);
        for (auto* base : targets) {
            if (!listenerActive(base)) continue;
            auto* l = static_cast<EventListenerKeyboard*>(base);
            event->setCurrentTarget(l->getAssociatedNode());
            auto& handler = kev->isPressed() ? l->onKeyPressed : l->onKeyReleased;
            if (handler) handler(kev->getKeyCode(), event);
            if (event->isStopped()) break;
        }
    } else {
        auto* cev = static_cast<EventCustom*>(event);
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
    targets.clear();
    if (targets.capacity() > targets_.capacity()) targets.swap(targets_);
    --dispatching_;
    flushPendingRemovals();
}

void EventDispatcher::dispatchCustomEvent(std::string_view name, void* userData) {
    EventCustom ev(EventCustom::BorrowName{}, name);
    ev.retain();
    ev.setUserData(userData);
    dispatchEvent(&ev);
}

}  // namespace engine
