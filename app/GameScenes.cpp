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

void registerGameScenes(Game& game) {
    using namespace scene_names;
    GameHUD::attachToBattles();
    AchievementsPanel::attachToGameServices(game);
    AchievementToast::install(game);
    SceneFactory& scenes = game.scenes();
    scenes.add(kSplash, [&game] { return Splash::createScene(game); });
    scenes.add(kPoster, [&game] { return PosterScene::createScene(game); });
    scenes.add(kMenu, [&game] { return MenuScene::createScene(game); });
    scenes.add(kWorldSelect, [&game] { return WorldSelect::createScene(game); });
    scenes.add(kLevelInfo, [&game] { return LevelInfo::createScene(game); });
    scenes.add(kIntro, [&game] { return IntroPopup::createScene(game); });
    scenes.add(kLanding, [&game] { return LandingPage::createScene(game); });
    scenes.add(kMarket, [&game] { return Market::createScene(game, MENU_SCENE); });
    scenes.add(kMarketAfterBattle, [&game] { return Market::createScene(game, GAME_SCENE); });
    scenes.add(kBattle, [&game] { return DefenderMain::createScene(game); });
}
