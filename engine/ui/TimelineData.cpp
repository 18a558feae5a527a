/*
 * Samples a keyframe track at a fractional frame, with the property deciding how many of the three
 * values count.
 */
#include "engine/ui/TimelineData.h"

#include <algorithm>

namespace engine::ui {

int timelineValueCount(TimelineProperty p) {
    switch (p) {
        case TimelineProperty::Position:
        case TimelineProperty::Scale: return 2;
        case TimelineProperty::Color: return 3;
        default: return 1;
    }
}

void TimelineTrack::sample(float frame, float out[3]) const {
    // Values the property does not use stay 0, as do all three for a track without keys.
    out[0] = out[1] = out[2] = 0;
    if (keys.empty()) return;
    const int n = timelineValueCount(property);
    auto copy = [&](const TimelineKeyframe& k) {
        for (int i = 0; i < n; ++i) out[i] = k.value[i];
    };
    if (frame <= keys.front().frame) return copy(keys.front());
    if (frame >= keys.back().frame) return copy(keys.back());
    // First key after the frame; the one before it starts the segment.
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](float f, const TimelineKeyframe& k) { return f < k.frame; });
    // The two checks above leave a frame strictly between the first and last key, so both next and
    // the key before it exist.
    const TimelineKeyframe& b = *next;
    const TimelineKeyframe& a = *(next - 1);
    if (property == TimelineProperty::Visible || b.frame <= a.frame) return copy(a);
    // With value 0 at frame 10 and 100 at frame 20, frame 13 gives t = 0.3 and the value 30.
    const float t = (frame - a.frame) / (b.frame - a.frame);
    for (int i = 0; i < n; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * t;
}

}  // namespace engine::ui
