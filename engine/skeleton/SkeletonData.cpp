/*
 * Looks up bones, slots, skins, animations and attachments by name in the loaded data, answering
 * -1 or null for a name it does not hold, and hands parsing over to SkeletonJson.
 */
#include "engine/skeleton/SkeletonData.h"

#include "engine/skeleton/SkeletonJson.h"

namespace engine {

const RegionAttachment* SkinData::find(int slot, const std::string& attachment) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) return nullptr;
    const auto& m = slots[static_cast<std::size_t>(slot)];
    auto it = m.find(attachment);
    return it == m.end() ? nullptr : &it->second;
}

SkeletonData* SkeletonData::createFromJson(std::string_view json, Atlas* atlas,
                                           const std::string& sourceName) {
    return SkeletonJson::read(json, atlas, sourceName);
}

int SkeletonData::findBone(std::string_view name) const {
    for (std::size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::findSlot(std::string_view name) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The result points into the vector, so it stays good only while no skin is added. The JSON reader
// also calls this on the half-filled list to refuse repeated names.
const SkinData* SkeletonData::findSkin(std::string_view name) const {
    for (const auto& s : skins_)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimationData* SkeletonData::findAnimation(std::string_view name) const {
    for (const auto& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace engine
