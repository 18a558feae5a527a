#pragma once

#include <string>
#include <vector>

#include "engine/base/Color.h"

namespace engine {

class Skeleton;

// Keys are sorted by time; values between two keys are linear, before the first key the first
// value holds and after the last the last value holds.
struct RotateKey {
    float time = 0;
    float angle = 0;  // degrees added to the set-up rotation, counter-clockwise
};
struct TranslateKey {
    float time = 0;
    float x = 0, y = 0;  // added to the set-up position
};
struct ScaleKey {
    float time = 0;
    float x = 1, y = 1;  // multiplies the set-up scale
};
struct ColorKey {
    float time = 0;
    Color4F color;  // replaces the slot's colour
};
struct AttachmentKey {
    float time = 0;
    std::string name;  // empty hides the slot; stepped, not blended
};

struct BoneTimeline {
    int bone = 0;
    std::vector<RotateKey> rotate;
    std::vector<TranslateKey> translate;
    std::vector<ScaleKey> scale;
};

struct SlotTimeline {
    int slot = 0;
    std::vector<ColorKey> color;
    std::vector<AttachmentKey> attachment;
};

// One named animation: what it does to bones and slots over `duration` seconds.
struct AnimationData {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;

    // Poses the skeleton at `time` seconds; looping wraps the time into [0, duration).
    // Bones and slots the animation does not key are left as they are.
    void apply(Skeleton& skeleton, float time, bool loop) const;
};

}  // namespace engine
