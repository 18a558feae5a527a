#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/event/Touch.h"

namespace engine {

// Plays one finger into the director's event dispatcher, in design points.
class TouchInjector {
public:
    void down(Vec2 p);
    void move(Vec2 p);
    void up(Vec2 p);
    void cancel(Vec2 p);
    void tap(Vec2 p) {
        down(p);
        up(p);
    }
    bool isDown() const { return touch_ != nullptr; }

private:
    RefPtr<Touch> touch_;
};

}  // namespace engine
