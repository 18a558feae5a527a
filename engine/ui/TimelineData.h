#pragma once

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine::ui {

// What a track animates. Position and scale carry two numbers, colour three, the others one.
enum class TimelineProperty { Position, Scale, Rotation, Opacity, Color, Visible };

struct TimelineKeyframe {
    float frame = 0;
    float value[3] = {0, 0, 0};
};

// Keyframes of one property of one named node, sorted by frame.
struct TimelineTrack {
    std::string node;
    TimelineProperty property = TimelineProperty::Position;
    std::vector<TimelineKeyframe> keys;

    // The value at a (fractional) frame: linear between keys, steps for visibility, held before the
    // first key and after the last.
    void sample(float frame, float out[3]) const;
};

// A named range of frames ("open": 0 to 15).
struct TimelineAnimation {
    std::string name;
    int from = 0, to = 0;
};

struct TimelineData {
    int duration = 0;  // frames
    float speed = 1.0f;
    std::vector<TimelineTrack> tracks;
    std::vector<TimelineAnimation> animations;
};

// Number of values a property's keyframes carry.
int timelineValueCount(TimelineProperty p);

}  // namespace engine::ui
