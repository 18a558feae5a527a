#pragma once

#include <SDL.h>

namespace kobar::test {

// Attaches SDL's own virtual game controller, with every button and axis a real one has; the
// device index (for SDL_JoystickDetachVirtual), or -1 with SDL_GetError saying why. The window
// opens it when it next takes SDL's events; openedController then finds it.
inline int attachVirtualController() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}

// The joystick the window opened for the virtual controller at `index`, or null.
inline SDL_Joystick* openedController(int index) {
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
}

}  // namespace kobar::test
