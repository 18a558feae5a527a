// libFuzzer target for the skeleton readers: the input is read as an atlas and as skeleton JSON
// (against a small fixed atlas); whatever reads is then posed and drawn into a vertex buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace {

// Three regions cover the atlas cases: "a" is stored upright, "b" is stored rotated, and "c" is
// trimmed, with 8x8 pixels packed out of a 12x12 original at offset 2, 2.
constexpr const char* kAtlas =
    "page.png\nsize: 64, 64\nformat: RGBA8888\n"
    "a\n  rotate: false\n  xy: 0, 0\n  size: 16, 16\n"
    "b\n  rotate: true\n  xy: 16, 0\n  size: 8, 16\n"
    "c\n  xy: 32, 0\n  size: 8, 8\n  orig: 12, 12\n  offset: 2, 2\n";

// Applies each skin in turn, so the last one stays on while every animation is posed and drawn.
void exercise(engine::SkeletonData* data) {
    engine::Skeleton skeleton(data);
    engine::AnimationState state;
    // Four vertices per quad, plus one spare quad, so data() points at real storage even when the
    // skeleton reports no quads.
    std::vector<engine::Vertex> vertices(static_cast<std::size_t>(skeleton.getMaxQuads()) * 4 + 4);
    std::vector<engine::Texture2D*> textures(static_cast<std::size_t>(skeleton.getMaxQuads()) + 1);
    for (const auto& skin : data->getSkins()) skeleton.setSkin(skin.name);
    int track = 0;
    for (const auto& anim : data->getAnimations()) {
        // Tracks are used in rotation, so once kMaxTracks is passed an animation takes over a
        // track already in use; even tracks pass true, odd ones false.
        state.setAnimation(track, &anim, track % 2 == 0);
        track = (track + 1) % engine::AnimationState::kMaxTracks;
        for (int i = 0; i < 4; ++i) {
            state.update(0.37f);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
            skeleton.fillVertices(engine::AffineTransform{}, engine::Color4F{}, vertices.data(),
                                  textures.data());
        }
    }
    skeleton.getBounds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static bool quiet = [] {
        engine::setLogToStderr(false);
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(bytes), size);
    // Nothing draws from this atlas; it is parsed only to run the atlas reader on the input.
    engine::RefPtr<engine::Atlas> own = engine::Atlas::createFromText(text, "", false, "fuzz.atlas");
    static engine::RefPtr<engine::Atlas> fixed =
        engine::Atlas::createFromText(kAtlas, "", false, "fixed.atlas");
    engine::RefPtr<engine::SkeletonData> data =
        engine::SkeletonData::createFromJson(text, fixed.get(), "fuzz.json");
    if (data) exercise(data.get());
    // Objects left in the autorelease pool would otherwise pile up from one input to the next.
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
