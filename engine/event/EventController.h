#pragma once

#include "engine/event/Event.h"

namespace engine {

// A game controller's button or stick, named as on the usual pad (A at the bottom, B on the right).
// Stick axes run from -1 to 1 with up and right positive, as the design space's y is; triggers
// from 0 to 1. `controller` tells pads apart.
class EventController : public Event {
public:
    enum class Button {
        A,
        B,
        X,
        Y,
        Back,
        Guide,
        Start,
        LeftStick,
        RightStick,
        LeftShoulder,
        RightShoulder,
        DpadUp,
        DpadDown,
        DpadLeft,
        DpadRight,
        Other,
    };
    enum class Axis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
    enum class Kind { ButtonPressed, ButtonReleased, AxisMoved };

    EventController(int controller, Button b, bool pressed)
        : EventController(controller, pressed ? Kind::ButtonPressed : Kind::ButtonReleased, b, Axis::LeftX,
                          0) {}
    EventController(int controller, Axis a, float value)
        : EventController(controller, Kind::AxisMoved, Button::Other, a, value) {}

    int getController() const { return controller_; }
    Kind getKind() const { return kind_; }
    Button getButton() const { return button_; }
    Axis getAxis() const { return axis_; }
    float getValue() const { return value_; }

private:
    EventController(int controller, Kind kind, Button b, Axis a, float value)
        : Event(Type::Controller),
          controller_(controller),
          kind_(kind),
          button_(b),
          axis_(a),
          value_(value) {}

    int controller_;
    Kind kind_;
    Button button_;
    Axis axis_;
    float value_;
};

}  // namespace engine
