#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

// Scenes by name, for --start and for hand-overs between scenes that must not include each other.
// The game's core holds one; the scenes register with it at launch.
class SceneFactory {
public:
    using Maker = std::function<engine::Scene*()>;
    void add(const std::string& name, Maker maker);
    // Null when no scene of that name is registered (or it failed to build).
    engine::Scene* create(const std::string& name) const;
    bool has(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, Maker> makers_;
};

// The names under which the scenes register (see app/GameScenes.cpp). Scenes of a lower storey hand
// over to scenes of a higher one through these, never by including them.
namespace scene_names {
inline constexpr const char* kSplash = "splash";
inline constexpr const char* kPoster = "poster";
inline constexpr const char* kMenu = "menu";
inline constexpr const char* kWorldSelect = "worldselect";
inline constexpr const char* kLevelInfo = "levelinfo";
inline constexpr const char* kIntro = "intro";
inline constexpr const char* kLanding = "landing";
inline constexpr const char* kMarket = "market";                          // the armoury opened from the menu
inline constexpr const char* kMarketAfterBattle = "market-after-battle";  // ... from the battle's dialogs
inline constexpr const char* kBattle = "battle";
}  // namespace scene_names
