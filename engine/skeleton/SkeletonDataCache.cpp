/*
 * Keeps one loaded skeleton per file pair in a map: load answers from the map when it can,
 * otherwise reads the atlas, then the JSON against it, and stores the result only when both
 * succeed. The map's reference keeps data alive after its last user goes, and unloadUnusedPictures
 * looks for data in that state.
 */
#include "engine/skeleton/SkeletonDataCache.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// Without the separator, "ab" with "c" and "a" with "bc" would share a key.
std::string keyOf(const std::string& json, const std::string& atlas) {
    return json + '\n' + atlas;
}
}  // namespace

SkeletonDataCache& SkeletonDataCache::getInstance() {
    static SkeletonDataCache instance;
    return instance;
}

SkeletonData* SkeletonDataCache::find(const std::string& jsonFile, const std::string& atlasFile) const {
    auto it = cache_.find(keyOf(jsonFile, atlasFile));
    return it == cache_.end() ? nullptr : it->second.get();
}

SkeletonData* SkeletonDataCache::load(const std::string& jsonFile, const std::string& atlasFile) {
    if (SkeletonData* d = find(jsonFile, atlasFile)) return d;
    RefPtr<Atlas> atlas = Atlas::createFromFile(atlasFile);
    if (!atlas) return nullptr;
    auto text = FileUtils::getInstance().getContents(jsonFile, SkeletonData::kMaxBytes);
    if (!text) {
        log("Skeleton: cannot read %s (missing or larger than %zu bytes)", jsonFile.c_str(),
            SkeletonData::kMaxBytes);
        return nullptr;
    }
    RefPtr<SkeletonData> data = SkeletonData::createFromJson(*text, atlas.get(), jsonFile);
    if (!data) return nullptr;
    cache_[keyOf(jsonFile, atlasFile)] = data;
    return data.get();
}

void SkeletonDataCache::unloadUnusedPictures() {
    for (auto& [key, data] : cache_) {
        // The map's own reference counts as one, so 2 or more means something else still holds the
        // data, as a Skeleton does.
        if (data->getReferenceCount() > 1 || !data->getAtlas()) continue;
        for (const AtlasPage& page : data->getAtlas()->getPages())
            if (page.texture) page.texture->unload();
    }
}

}  // namespace engine
