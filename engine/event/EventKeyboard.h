#pragma once

#include "engine/event/Event.h"

namespace engine {

class EventKeyboard : public Event {
public:
    // The few keys the game reacts to; the Android Back key arrives as ESCAPE (same code).
    enum class KeyCode : int {
        KEY_NONE = 0,
        KEY_BACKSPACE = 7,
        KEY_ESCAPE = 6,
        KEY_BACK = 6,
        KEY_ENTER = 35,
        KEY_SPACE = 59,
        KEY_P = 139,
        KEY_OTHER = 1000,
    };
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::Keyboard), code_(code), pressed_(pressed) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode code_;
    bool pressed_;
};

}  // namespace engine
