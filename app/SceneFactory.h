#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"

// Scenes by name, for --start and for hand-overs between scenes that must not include each other.
class SceneFactory {
public:
    using Maker = std::function<engine::Scene*()>;
    static void add(const std::string& name, Maker maker);
    // Null when no scene of that name is registered (or it failed to build).
    static engine::Scene* create(const std::string& name);
    static bool has(const std::string& name);
    static std::vector<std::string> names();
    // Registers every scene of the game; called once at launch (and by tests).
    static void registerGameScenes();
};
