/*
 * Translates SDL's keyboard, controller button and axis codes into the engine's event enums, and
 * scales raw axis readings to the engine's range. The functions are stateless table lookups and
 * arithmetic, so they may be called in any order. An axis event takes two steps:
 * controllerAxisFor() names the axis, and controllerAxisValue() needs that name to choose between
 * trigger and stick rules.
 */
#include "engine/platform/SdlInput.h"

#include <algorithm>
#include <cmath>

namespace engine {

using Key = EventKeyboard::KeyCode;
using Button = EventController::Button;
using Axis = EventController::Axis;

Key keyFor(SDL_Scancode scancode) {
    switch (scancode) {
        // SDL reports Android's back button as AC_BACK, so it acts as Escape.
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK: return Key::KEY_ESCAPE;
        case SDL_SCANCODE_BACKSPACE: return Key::KEY_BACKSPACE;
        case SDL_SCANCODE_LEFT: return Key::KEY_LEFT_ARROW;
        case SDL_SCANCODE_RIGHT: return Key::KEY_RIGHT_ARROW;
        case SDL_SCANCODE_UP: return Key::KEY_UP_ARROW;
        case SDL_SCANCODE_DOWN: return Key::KEY_DOWN_ARROW;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        case SDL_SCANCODE_KP_ENTER: return Key::KEY_ENTER;
        case SDL_SCANCODE_SPACE: return Key::KEY_SPACE;
        case SDL_SCANCODE_1:
        case SDL_SCANCODE_KP_1: return Key::KEY_1;
        case SDL_SCANCODE_2:
        case SDL_SCANCODE_KP_2: return Key::KEY_2;
        case SDL_SCANCODE_3:
        case SDL_SCANCODE_KP_3: return Key::KEY_3;
        case SDL_SCANCODE_4:
        case SDL_SCANCODE_KP_4: return Key::KEY_4;
        // An unmapped key becomes KEY_NONE, while the button and axis lookups below answer nullopt
        // instead.
        default: return Key::KEY_NONE;
    }
}

std::optional<Button> controllerButtonFor(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return Button::A;
        case SDL_CONTROLLER_BUTTON_B: return Button::B;
        case SDL_CONTROLLER_BUTTON_X: return Button::X;
        case SDL_CONTROLLER_BUTTON_Y: return Button::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return Button::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return Button::Guide;
        case SDL_CONTROLLER_BUTTON_START: return Button::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return Button::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return Button::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Button::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Button::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Button::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Button::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Button::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Button::DpadRight;
        default: return std::nullopt;
    }
}

std::optional<Axis> controllerAxisFor(Uint8 sdlAxis) {
    switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return Axis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return Axis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return Axis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return Axis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return Axis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return Axis::RightTrigger;
        default: return std::nullopt;
    }
}

float controllerAxisValue(Axis axis, Sint16 value) {
    // The range is lopsided: -32768 / 32767 is just below -1, so the clamp is what keeps a full
    // push at exactly -1.
    const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    // Triggers leave before the dead zone, so a light pull still counts: 3277 gives about 0.1.
    if (axis == Axis::LeftTrigger || axis == Axis::RightTrigger) return std::max(0.0f, v);
    // The cut is at 0.15 * 32767, about 4915: a reading of 4915 gives 0 and 4916 gives about 0.15.
    // Values beyond it are not rescaled, so the output jumps from 0 to 0.15 there.
    if (std::fabs(v) < kStickDeadZone) return 0;
    return axis == Axis::LeftY || axis == Axis::RightY ? -v : v;
}

}  // namespace engine
