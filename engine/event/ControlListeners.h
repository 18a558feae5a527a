#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/event/EventController.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventListener.h"

namespace engine {

class Event;
class EventDispatcher;

// What a thing worked by keys and a controller listens to: the keyboard, the controller, and a
// watch on touches that claims none (a player's own touch or click only tells it so), all three at
// one priority, added and removed together.
class ControlListeners {
public:
    struct Handlers {
        std::function<void(EventKeyboard::KeyCode, bool pressed, Event*)> key;
        std::function<void(EventController::Button, bool pressed, Event*)> button;
        std::function<void(EventController::Axis, float value, Event*)> axis;
        std::function<void()> touched;  // a touch began; it goes on to whoever claims it
    };

    void add(EventDispatcher* dispatcher, int priority, Handlers handlers);
    void remove(EventDispatcher* dispatcher);
    bool isAdded() const;
    // The touch watch itself, to be passed over among the listeners a touch would meet.
    const EventListener* touchWatch() const { return touches_.get(); }

private:
    RefPtr<EventListenerKeyboard> keys_;
    RefPtr<EventListenerController> pad_;
    RefPtr<EventListenerTouchOneByOne> touches_;
};

}  // namespace engine
