#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

// Frames of plist sprite sheets (XML or binary), by frame name.
class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();
    // Reads the sheet and its texture; false and a log line on a missing or malformed file.
    // Loading the same sheet twice is a no-op.
    bool addSpriteFramesWithFile(const std::string& plist);
    // Reads a sheet's bytes (exposed for tests and fuzzing); the texture is loaded by name from the
    // document's metadata, relative to `directory`.
    bool addSpriteFramesWithData(std::string_view bytes, const std::string& directory,
                                 const std::string& sourceName);
    bool isSheetLoaded(const std::string& plist) const { return loadedSheets_.count(plist) != 0; }
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();

private:
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::set<std::string> loadedSheets_;
};

}  // namespace engine
