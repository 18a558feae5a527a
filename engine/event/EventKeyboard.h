#pragma once

#include "engine/event/Event.h"

namespace engine {

class EventKeyboard : public Event {
public:
    // The keys the game reacts to; the Android Back key arrives as ESCAPE (same code). The arrows,
    // Enter and Space work the screens and the battle from the keyboard, the digits pick by number.
    enum class KeyCode : int {
        KEY_NONE = 0,
        KEY_BACKSPACE = 7,
        KEY_ESCAPE = 6,
        KEY_BACK = 6,
        KEY_LEFT_ARROW = 26,
        KEY_RIGHT_ARROW = 27,
        KEY_UP_ARROW = 28,
        KEY_DOWN_ARROW = 29,
        KEY_ENTER = 35,
        KEY_SPACE = 59,
        KEY_1 = 77,
        KEY_2 = 78,
        KEY_3 = 79,
        KEY_4 = 80,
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
