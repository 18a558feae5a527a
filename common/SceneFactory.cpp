/*
 * Maps names to makers; each create() runs the maker anew.
 */
#include "common/SceneFactory.h"

void SceneFactory::add(const std::string& name, Maker maker) {
    // A name added twice keeps the later maker.
    makers_[name] = std::move(maker);
}

engine::Scene* SceneFactory::create(const std::string& name) const {
    auto it = makers_.find(name);
    return it == makers_.end() ? nullptr : it->second();
}

bool SceneFactory::has(const std::string& name) const {
    return makers_.count(name) != 0;
}

// The map's ordering makes the list alphabetical, whatever the order of registration.
std::vector<std::string> SceneFactory::names() const {
    std::vector<std::string> out;
    for (auto& [name, maker] : makers_) out.push_back(name);
    return out;
}
