#include "app/GameScenes.h"

#include "battle/DefenderMain.h"
#include "common/SceneFactory.h"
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
    SceneFactory::Maker make;
};

const std::vector<GameScene>& gameScenes() {
    using namespace scene_names;
    static const std::vector<GameScene> scenes = {
        {kSplash, [] { return Splash::createScene(); }},
        {kPoster, [] { return PosterScene::createScene(); }},
        {kMenu, [] { return MenuScene::createScene(); }},
        {kWorldSelect, [] { return WorldSelect::createScene(); }},
        {kLevelInfo, [] { return LevelInfo::createScene(); }},
        {kIntro, [] { return IntroPopup::createScene(); }},
        {kLanding, [] { return LandingPage::createScene(); }},
        {kMarket, [] { return Market::createScene(MENU_SCENE); }},
        {kMarketAfterBattle, [] { return Market::createScene(GAME_SCENE); }},
        {kBattle, [] { return DefenderMain::createScene(); }},
    };
    return scenes;
}
}  // namespace

void registerGameScenes() {
    GameHUD::attachToBattles();
    AchievementsPanel::attachToGameServices();
    AchievementToast::install();
    for (const GameScene& s : gameScenes()) SceneFactory::add(s.name, s.make);
}

const std::vector<std::string>& gameSceneNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const GameScene& s : gameScenes()) out.emplace_back(s.name);
        return out;
    }();
    return names;
}
