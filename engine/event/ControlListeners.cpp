/*
 * Turns one set of handlers into three dispatcher listeners: press and release reach one handler
 * with a flag, axis moves pass straight through, and the touch listener only reports that a touch
 * began.
 */
#include "engine/event/ControlListeners.h"

#include "engine/event/EventDispatcher.h"

namespace engine {

void ControlListeners::add(EventDispatcher* dispatcher, int priority, Handlers handlers) {
    keys_ = EventListenerKeyboard::create();
    keys_->onKeyPressed = [key = handlers.key](EventKeyboard::KeyCode code, Event* e) { key(code, true, e); };
    keys_->onKeyReleased = [key = handlers.key](EventKeyboard::KeyCode code, Event* e) {
        key(code, false, e);
    };
    dispatcher->addEventListenerWithFixedPriority(keys_, priority);
    pad_ = EventListenerController::create();
    pad_->onButtonPressed = [button = handlers.button](EventController::Button b, Event* e) {
        button(b, true, e);
    };
    pad_->onButtonReleased = [button = handlers.button](EventController::Button b, Event* e) {
        button(b, false, e);
    };
    pad_->onAxisMoved = handlers.axis;
    dispatcher->addEventListenerWithFixedPriority(pad_, priority);
    touches_ = EventListenerTouchOneByOne::create();
    touches_->onTouchBegan = [touched = handlers.touched](Touch*, Event*) {
        // Returning false leaves the touch unclaimed, so the dispatcher goes on to the listeners
        // behind and sends this one no later phases.
        touched();
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(touches_, priority);
}

void ControlListeners::remove(EventDispatcher* dispatcher) {
    // Null pointers are skipped, so this may run before add() or twice.
    for (EventListener* l :
         {static_cast<EventListener*>(keys_.get()), static_cast<EventListener*>(pad_.get()),
          static_cast<EventListener*>(touches_.get())})
        if (l) dispatcher->removeEventListener(l);
    keys_.reset();
    pad_.reset();
    touches_.reset();
}

// The keyboard listener stands for all three; its flag also goes down when the dispatcher drops
// all its listeners.
bool ControlListeners::isAdded() const {
    return keys_ && keys_->isRegistered();
}

}  // namespace engine
