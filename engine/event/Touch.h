/*
 * Holds the state of one touch across its phases, and the event that tells listeners which phase
 * is being delivered.
 */
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/event/Event.h"

namespace engine {

// One finger (or the mouse) in design points, origin bottom-left.
class Touch : public Ref {
public:
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // The first call sets start, previous and current alike, so the delta is zero. After (10,10),
    // a call with (15,10) gives previous (10,10) and delta (5,0), while start stays. previous_
    // must be read before location_ is overwritten.
    void setTouchInfo(int id, Vec2 location) {
        id_ = id;
        previous_ = started_ ? location_ : location;
        if (!started_) start_ = location;
        started_ = true;
        location_ = location;
    }

private:
    int id_ = 0;
    bool started_ = false;
    Vec2 location_, previous_, start_;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    explicit EventTouch(EventCode c) : Event(Type::Touch), code_(c) {}
    EventCode getEventCode() const { return code_; }

private:
    EventCode code_;
};

}  // namespace engine
