#pragma once

#include <SDL.h>

#include <optional>

#include "engine/event/EventController.h"
#include "engine/event/EventKeyboard.h"

namespace engine {

// SDL's keys, controller buttons and axes as the engine's events name them.
EventKeyboard::KeyCode keyFor(SDL_Scancode scancode);
std::optional<EventController::Button> controllerButtonFor(Uint8 sdlButton);
std::optional<EventController::Axis> controllerAxisFor(Uint8 sdlAxis);
// SDL's -32768..32767 as -1..1 with up positive (SDL's stick y grows downwards), triggers 0..1; a
// stick within the dead zone around its rest is at rest.
float controllerAxisValue(EventController::Axis axis, Sint16 value);

inline constexpr float kStickDeadZone = 0.15f;

}  // namespace engine
