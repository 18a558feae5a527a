#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

// Skeleton data read once per (skeleton file, atlas file) pair and shared by every node showing it:
// a battle makes five enemies of each kind from one read.
class SkeletonDataCache {
public:
    static SkeletonDataCache& getInstance();

    // The cached data, or reads both files (through FileUtils); null and a log line on a fault,
    // and a failed pair is tried again on the next call.
    SkeletonData* load(const std::string& jsonFile, const std::string& atlasFile);
    SkeletonData* find(const std::string& jsonFile, const std::string& atlasFile) const;
    void clear() { cache_.clear(); }
    // Data no skeleton shows any more keeps its bones and animations (small, and the next battle
    // wants them again) but lets go of its atlas pages' pixels and GPU copies.
    void unloadUnusedPictures();
    std::size_t size() const { return cache_.size(); }

private:
    std::unordered_map<std::string, RefPtr<SkeletonData>> cache_;
};

}  // namespace engine
