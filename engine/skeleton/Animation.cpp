/*
 * Poses a skeleton from keyed timelines at one moment. The given time is first brought into the
 * animation's range, then locate finds the key in force on each keyed channel and lerp mixes it
 * with the next one. Bone values are built from the set-up pose, not from the current one, so
 * applying the same time twice does not add up. Channels without keys are skipped, which lets
 * several animations be laid over one another.
 */
#include "engine/skeleton/Animation.h"

#include <cmath>

#include "engine/skeleton/Skeleton.h"

namespace engine {

namespace {

// Index of the last key at or before `time` (0 when time is before every key), and the blend
// factor towards the next key.
template <class Key>
std::size_t locate(const std::vector<Key>& keys, float time, float& alpha) {
    // Needs at least one key. Both early returns leave alpha at 0, so callers that read key i + 1
    // only when alpha is above 0 stay inside the vector.
    alpha = 0;
    if (time <= keys.front().time) return 0;
    if (time >= keys.back().time) return keys.size() - 1;
    // Binary search: the largest i with keys[i].time <= time.
    std::size_t lo = 0, hi = keys.size() - 1;
    // With key times 0, 1 and 3 and time 2, lo ends at 1 and alpha is (2 - 1) / 2 = 0.5.
    while (hi - lo > 1) {
        std::size_t mid = (lo + hi) / 2;
        if (keys[mid].time <= time)
            lo = mid;
        else
            hi = mid;
    }
    float span = keys[hi].time - keys[lo].time;
    alpha = span > 0 ? (time - keys[lo].time) / span : 0;
    return lo;
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

void AnimationData::apply(Skeleton& skeleton, float time, bool loop) const {
    if (loop && duration > 0) {
        // fmod keeps the sign of the time: with duration 2, time 5 becomes 1, while -0.5 needs the
        // added duration to become 1.5.
        time = std::fmod(time, duration);
        if (time < 0) time += duration;
    } else if (time > duration) {
        time = duration;
    }
    auto& bonesNow = skeleton.getBones();
    for (const auto& tl : bones) {
        Bone& b = bonesNow[static_cast<std::size_t>(tl.bone)];
        const BoneData& setup = *b.data;
        float t;
        if (!tl.rotate.empty()) {
            std::size_t i = locate(tl.rotate, time, t);
            float a = tl.rotate[i].angle;
            if (t > 0) a = lerp(a, tl.rotate[i + 1].angle, t);
            b.rotation = setup.rotation + a;
        }
        if (!tl.translate.empty()) {
            std::size_t i = locate(tl.translate, time, t);
            float x = tl.translate[i].x, y = tl.translate[i].y;
            if (t > 0) {
                x = lerp(x, tl.translate[i + 1].x, t);
                y = lerp(y, tl.translate[i + 1].y, t);
            }
            b.x = setup.x + x;
            b.y = setup.y + y;
        }
        if (!tl.scale.empty()) {
            std::size_t i = locate(tl.scale, time, t);
            float x = tl.scale[i].x, y = tl.scale[i].y;
            if (t > 0) {
                x = lerp(x, tl.scale[i + 1].x, t);
                y = lerp(y, tl.scale[i + 1].y, t);
            }
            b.scaleX = setup.scaleX * x;
            b.scaleY = setup.scaleY * y;
        }
    }
    auto& slotsNow = skeleton.getSlots();
    for (const auto& tl : slots) {
        Slot& s = slotsNow[static_cast<std::size_t>(tl.slot)];
        float t;
        if (!tl.color.empty()) {
            std::size_t i = locate(tl.color, time, t);
            Color4F c = tl.color[i].color;
            if (t > 0) {
                const Color4F& n = tl.color[i + 1].color;
                c = {lerp(c.r, n.r, t), lerp(c.g, n.g, t), lerp(c.b, n.b, t), lerp(c.a, n.a, t)};
            }
            s.color = c;
        }
        if (!tl.attachment.empty()) {
            std::size_t i = locate(tl.attachment, time, t);
            // The blend factor is not used here, since a name holds until the next key's time.
            // Null stands for no attachment.
            const std::string* attachment = &tl.attachment[i].name;
            if (attachment->empty()) attachment = nullptr;
            if (attachment != s.attachmentName) skeleton.setSlotAttachment(s, attachment);
        }
    }
}

}  // namespace engine
