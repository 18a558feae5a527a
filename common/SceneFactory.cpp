/*
 * Maps scene names to functions that build them. Adding a name again replaces its maker, and
 * names() comes out sorted because the registry is an ordered map.
 */
#include "common/SceneFactory.h"

#include <map>

namespace {
std::map<std::string, SceneFactory::Maker>& registry() {
    // Built on first use, so add() works even during static initialisation.
    static std::map<std::string, SceneFactory::Maker> r;
    return r;
}
}  // namespace

void SceneFactory::add(const std::string& name, Maker maker) {
    registry()[name] = std::move(maker);
}

engine::Scene* SceneFactory::create(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second();
}

bool SceneFactory::has(const std::string& name) {
    return registry().count(name) != 0;
}

std::vector<std::string> SceneFactory::names() {
    std::vector<std::string> out;
    for (auto& [name, maker] : registry()) out.push_back(name);
    return out;
}
