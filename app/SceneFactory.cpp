/*
 * Keeps one process-wide table from scene name to a function that builds the scene. Nothing is in
 * it until add() or registerGameScenes() has run, so create() gives null and has() gives false for
 * every name before that. Scenes are built only when create() asks, one new call of the maker each
 * time.
 */
#include "app/SceneFactory.h"

#include <map>

#include "battle/DefenderMain.h"
#include "economy/Market.h"
#include "scenes/IntroPopup.h"
#include "scenes/LandingPage.h"
#include "scenes/LevelInfo.h"
#include "scenes/MenuScene.h"
#include "scenes/PosterScene.h"
#include "scenes/Splash.h"
#include "scenes/WorldSelect.h"

namespace {
// A function-local static is built on first use, so add() works whatever order source files are
// initialised in.
std::map<std::string, SceneFactory::Maker>& registry() {
    static std::map<std::string, SceneFactory::Maker> r;
    return r;
}
}  // namespace

// Adding a name that is already there replaces its maker.
void SceneFactory::add(const std::string& name, Maker maker) { registry()[name] = std::move(maker); }

engine::Scene* SceneFactory::create(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second();
}

bool SceneFactory::has(const std::string& name) { return registry().count(name) != 0; }

std::vector<std::string> SceneFactory::names() {
    std::vector<std::string> out;
    // std::map keeps its keys sorted, so the names come out in alphabetical order.
    for (auto& [name, maker] : registry()) out.push_back(name);
    return out;
}

void SceneFactory::registerGameScenes() {
    add("splash", [] { return Splash::createScene(); });
    add("poster", [] { return PosterScene::createScene(); });
    add("menu", [] { return MenuScene::createScene(); });
    add("worldselect", [] { return WorldSelect::createScene(); });
    add("levelinfo", [] { return LevelInfo::createScene(); });
    add("intro", [] { return IntroPopup::createScene(); });
    add("landing", [] { return LandingPage::createScene(); });
    add("market", [] { return Market::createScene(MENU_SCENE); });
    add("battle", [] { return DefenderMain::createScene(); });
}
