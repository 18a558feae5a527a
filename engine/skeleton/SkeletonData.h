#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Atlas.h"

namespace engine {

// A bone's set-up pose, relative to its parent. Rotation in degrees, counter-clockwise (the
// skeleton's own y-up space); `parent` is the index of an earlier bone, -1 for a root.
struct BoneData {
    std::string name;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, length = 0;
};

// A slot is one drawing place, in draw order; it hangs on a bone and shows at most one attachment.
struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // empty: nothing shown in the set-up pose
    Color4F color;
};

// A picture placed in its bone's space: centred at (x, y), turned by rotation (counter-clockwise),
// scaled, width x height points. The quad's corners in bone space and their texture coordinates are
// worked out once when the skeleton is read.
struct RegionAttachment {
    std::string name;
    std::string regionName;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    const AtlasRegion* region = nullptr;
    Texture2D* texture = nullptr;  // owned by the atlas
    // Bottom-left, bottom-right, top-left, top-right: the renderer's corner order.
    Vec2 corners[4];
    float uvs[8] = {};  // u, v per corner
};

// Attachments by slot and attachment name.
struct SkinData {
    std::string name;
    std::vector<std::unordered_map<std::string, RegionAttachment>> slots;  // indexed by slot
    const RegionAttachment* find(int slot, const std::string& attachment) const;
};

// Everything read from one skeleton file and its atlas; shared by every node that shows it.
class SkeletonData : public Ref {
public:
    static constexpr std::size_t kMaxBytes = 4u << 20;
    static constexpr std::size_t kMaxBones = 256;
    static constexpr int kMaxBoneDepth = 32;
    static constexpr std::size_t kMaxSlots = 256;
    static constexpr std::size_t kMaxSkins = 64;
    static constexpr std::size_t kMaxAnimations = 128;
    static constexpr std::size_t kMaxKeysPerTimeline = 4096;
    static constexpr std::size_t kMaxNameLength = 128;
    static constexpr float kMaxDuration = 3600;
    static constexpr float kMaxMagnitude = 1e6f;  // bounds on coordinates, sizes and angles

    // Parses skeleton JSON against an atlas (which it retains). Null and a log line naming
    // `sourceName` and the fault on truncated, wrong-typed or out-of-range input.
    static SkeletonData* createFromJson(std::string_view json, Atlas* atlas, const std::string& sourceName);

    const std::string& getName() const { return name_; }
    const std::vector<BoneData>& getBones() const { return bones_; }
    const std::vector<SlotData>& getSlots() const { return slots_; }
    const std::vector<SkinData>& getSkins() const { return skins_; }
    const std::vector<AnimationData>& getAnimations() const { return animations_; }
    const SkinData* getDefaultSkin() const { return defaultSkin_ < 0 ? nullptr : &skins_[defaultSkin_]; }
    Atlas* getAtlas() const { return atlas_.get(); }

    int findBone(std::string_view name) const;
    int findSlot(std::string_view name) const;
    const SkinData* findSkin(std::string_view name) const;
    const AnimationData* findAnimation(std::string_view name) const;

    bool init() { return true; }

private:
    friend class SkeletonJson;
    friend class SkeletonJsonReader;
    std::string name_;
    std::vector<BoneData> bones_;
    std::vector<SlotData> slots_;
    std::vector<SkinData> skins_;
    std::vector<AnimationData> animations_;
    int defaultSkin_ = -1;
    RefPtr<Atlas> atlas_;
};

}  // namespace engine
