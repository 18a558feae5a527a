/*
 * Keeps one table that pairs each scene's name with the function that makes it. Registration and
 * the list of names both read this table, so a scene added there is registered and accepted by
 * --start alike. The scenes themselves are made later, when the factory is asked for one.
 */
#include "app/GameScenes.h"

#include "battle/DefenderMain.h"
#include "common/SceneFactory.h"
#include "core/Game.h"
#include "hud/GameHUD.h"
#include "scenes/AchievementToast.h"
#include "scenes/AchievementsPanel.h"
#include "scenes/IntroPopup.h"
#include "scenes/LandingPage.h"
#include "scenes/LevelInfo.h"
#include "scenes/Market.h"
#include "scenes/MenuScene.h"
#include "scenes/PosterScene.h"
#include "scenes/Splash.h"
#include "scenes/WorldSelect.h"

namespace {
struct GameScene {
    const char* name;
    // A plain function pointer: the lambdas in the table capture nothing and get the game as their
    // argument.
    engine::Scene* (*make)(Game& game);
};

// Every scene, in the order a player meets them.
const std::vector<GameScene>& gameScenes() {
    using namespace scene_names;
    // The market has two rows, as its maker takes the scene constant that differs between them.
    static const std::vector<GameScene> scenes = {
        {kSplash, [](Game& g) { return Splash::createScene(g); }},
        {kPoster, [](Game& g) { return PosterScene::createScene(g); }},
        {kMenu, [](Game& g) { return MenuScene::createScene(g); }},
        {kWorldSelect, [](Game& g) { return WorldSelect::createScene(g); }},
        {kLevelInfo, [](Game& g) { return LevelInfo::createScene(g); }},
        {kIntro, [](Game& g) { return IntroPopup::createScene(g); }},
        {kLanding, [](Game& g) { return LandingPage::createScene(g); }},
        {kMarket, [](Game& g) { return Market::createScene(g, MENU_SCENE); }},
        {kMarketAfterBattle, [](Game& g) { return Market::createScene(g, GAME_SCENE); }},
        {kBattle, [](Game& g) { return DefenderMain::createScene(g); }},
    };
    return scenes;
}
}  // namespace

void registerGameScenes(Game& game) {
    GameHUD::attachToBattles();
    AchievementsPanel::attachToGameServices(game);
    AchievementToast::install(game);
    for (const GameScene& s : gameScenes()) {
        auto make = s.make;
        // Holds the game by reference, so it may run only while that game lives.
        game.scenes().add(s.name, [make, &game] { return make(game); });
    }
}

const std::vector<std::string>& gameSceneNames() {
    // Built once, at the first call; later callers share the same vector.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const GameScene& s : gameScenes()) out.emplace_back(s.name);
        return out;
    }();
    return names;
}
