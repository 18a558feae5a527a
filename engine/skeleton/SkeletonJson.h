#pragma once

#include <string>
#include <string_view>

namespace engine {

class Atlas;
class SkeletonData;

// Reads our JSON skeleton format (docs/formats.md, "Skeletons") into SkeletonData. Every value is
// checked for presence, type and range before it is used, so hostile files fail with a log line
// that names the file and the faulty entry.
class SkeletonJson {
public:
    static constexpr int kMaxNesting = 12;
    static SkeletonData* read(std::string_view json, Atlas* atlas, const std::string& sourceName);
};

}  // namespace engine
