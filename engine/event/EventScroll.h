#pragma once

#include "engine/base/Geometry.h"
#include "engine/event/Event.h"

namespace engine {

// The mouse wheel (or a touchpad's two-finger scroll) over a point of the design space: `dy`
// positive away from the player (the usual "scroll up"), `dx` positive to the right, in notches.
class EventScroll : public Event {
public:
    EventScroll(Vec2 at, float dx, float dy) : Event(Type::Scroll), at_(at), dx_(dx), dy_(dy) {}
    Vec2 getLocation() const { return at_; }
    float getScrollX() const { return dx_; }
    float getScrollY() const { return dy_; }

private:
    Vec2 at_;
    float dx_, dy_;
};

}  // namespace engine
