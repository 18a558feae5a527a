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
    // Drops every sheet none of whose frames is in use (only this cache holds them), and single
    // frames nothing else holds. A sheet goes whole or not at all: a scene that loaded it finds
    // all its frames while any of them shows.
    void removeUnusedSpriteFrames();

private:
    struct Entry {
        RefPtr<SpriteFrame> frame;
        std::string sheet;  // empty for a frame added on its own
    };
    std::unordered_map<std::string, Entry> frames_;
    std::set<std::string> loadedSheets_;
};

}  // namespace engine
