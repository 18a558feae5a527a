#include "engine/skeleton/SkeletonDataCache.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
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

void SkeletonDataCache::removeUnused() {
    for (auto it = cache_.begin(); it != cache_.end();)
        it = it->second->getReferenceCount() == 1 ? cache_.erase(it) : std::next(it);
}

}  // namespace engine
