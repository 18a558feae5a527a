/*
 * Loads a skeleton, brings it into the requested pose and hands over the node with the box to
 * draw. The skin is set before the set-up pose, the animation is then stepped to its time, and the
 * bounds are read last because they depend on the pose reached. Messages about a wrong name list
 * the names the skeleton does have.
 */
#include "SkeletonPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PreviewLog.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"

namespace preview {

namespace {

template <class List>
std::string names(const List& list) {
    std::string out;
    for (const auto& item : list) out += (out.empty() ? "" : ", ") + item.name;
    return out.empty() ? "none" : out;
}

}  // namespace

bool buildSkeletonPreview(const PreviewInput& input, const PreviewOptions& options, PreviewContent& out,
                          std::string& error) {
    const std::size_t mark = PreviewLog::getInstance().mark();
    engine::RefPtr<engine::SkeletonAnimation> node =
        engine::SkeletonAnimation::createWithFiles(input.path, input.atlasPath, options.scale.value_or(1));
    if (!node) {
        error = withEngineReason("cannot load skeleton " + input.path, mark);
        return false;
    }
    const engine::SkeletonData* data = node->getSkeleton().getData();
    if (options.skin && !node->setSkin(*options.skin)) {
        error = "skeleton " + input.path + " has no skin \"" + *options.skin +
                "\" (skins: " + names(data->getSkins()) + ")";
        return false;
    }
    if (options.time && !options.animation) {
        error = "--time needs --animation for a skeleton (animations: " + names(data->getAnimations()) + ")";
        return false;
    }
    node->setToSetupPose();
    if (options.animation) {
        // Played once: a time past the end shows the last pose (a fallen enemy stays down) and says so.
        if (!node->hasAnimation(*options.animation) || !node->setAnimation(0, *options.animation, false)) {
            error = "skeleton " + input.path + " has no animation \"" + *options.animation +
                    "\" (animations: " + names(data->getAnimations()) + ")";
            return false;
        }
        // Whole frames as the game steps them, then the rest, so --time 0.4 is exactly 0.4 s in.
        const float time = options.time.value_or(0);
        const float duration = data->findAnimation(*options.animation)->duration;
        if (time > duration) {
            // snprintf cuts the note to fit, so a very long animation name shortens the message
            // and cannot overrun the buffer.
            char line[160];
            std::snprintf(line, sizeof line, "%g s is past the end of \"%s\" (%g s): its last pose is shown",
                          static_cast<double>(time), options.animation->c_str(),
                          static_cast<double>(duration));
            PreviewLog::getInstance().note(line);
        }
        constexpr float kStep = 1.0f / 60;
        // The small addend keeps a product that rounding left just under a whole number from
        // losing a frame. For 0.41 s the product is 24.6, so 24 steps are made and about 0.01 s
        // remains.
        const int steps = static_cast<int>(std::floor(time * 60 + 1e-4f));
        for (int i = 0; i < steps; ++i) node->update(kStep);
        const float rest = time - static_cast<float>(steps) * kStep;
        // Rounding can leave a tiny or slightly negative rest, which is passed as 0 so time never
        // runs backwards. At time 0 this is the only update made.
        node->update(rest > 1e-6f ? rest : 0);
    }
    out.bounds = node->getSkeletonBoundingBox();
    if (out.bounds.size.width <= 0 || out.bounds.size.height <= 0) {
        PreviewLog::getInstance().note("the skeleton shows no attachment in this pose");
        // An empty box would leave nothing to fit the picture to, so a 100x100 area standing on
        // the origin takes its place.
        out.bounds = {-50, 0, 100, 100};
    }
    out.node = node.get();
    return true;
}

}  // namespace preview
