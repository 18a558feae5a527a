/*
 * Turns positions into touch events for the engine's dispatcher, reusing one Touch, so a press
 * goes down, then any moves, then up.
 */
#include "selfplay/Finger.h"

#include "engine/event/EventDispatcher.h"
#include "engine/node/Node.h"
#include "engine/scene/Director.h"

using namespace engine;

void Finger::send(int phase, Vec2 at) {
    touch_.setTouchInfo(0, at);
    // Indexed by phase: 0 began, 1 moved, 2 ended.
    static constexpr EventTouch::EventCode kCodes[] = {
        EventTouch::EventCode::BEGAN, EventTouch::EventCode::MOVED, EventTouch::EventCode::ENDED};
    Director::getInstance()->getEventDispatcher()->dispatchTouch(kCodes[phase], &touch_);
}

void Finger::down(Vec2 at) {
    send(0, at);
}

void Finger::move(Vec2 at) {
    send(1, at);
}

void Finger::up(Vec2 at) {
    send(2, at);
}

bool Finger::tap(Node* node) {
    if (!node || !node->isVisible()) return false;
    const Size s = node->getContentSize();
    // The content size is in the node's own space, while touches need world coordinates.
    tap(node->convertToWorldSpace({s.width * 0.5f, s.height * 0.5f}));
    return true;
}
