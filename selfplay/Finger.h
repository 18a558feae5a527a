#pragma once

#include "engine/base/Geometry.h"
#include "engine/event/Touch.h"

namespace engine {
class Node;
}

// The one finger the game plays itself with. Every touch goes through the engine's event
// dispatcher, as the window's input does, so the game sees nothing a person could not do.
class Finger {
public:
    void down(engine::Vec2 at);
    void move(engine::Vec2 at);
    void up(engine::Vec2 at);
    void tap(engine::Vec2 at) {
        down(at);
        up(at);
    }
    // A tap on the middle of the node; false (and no touch) when it is missing or hidden.
    bool tap(engine::Node* node);
    engine::Vec2 location() const { return touch_.getLocation(); }

private:
    void send(int phase, engine::Vec2 at);
    engine::Touch touch_;  // held here: the dispatcher keeps its address while it is down
};
