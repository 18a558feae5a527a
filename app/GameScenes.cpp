/*
 * Ties each scene name to a function that builds the scene, and hooks the HUD and the achievement
 * displays into the game. The launch sequence calls it before asking the factory for the first
 * scene, since a name not yet registered makes the launch fail.
 */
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

void registerGameScenes() {
    using namespace scene_names;
    GameHUD::attachToBattles();
    AchievementsPanel::attachToGameServices();
    AchievementToast::install();
    SceneFactory::add(kSplash, [] { return Splash::createScene(); });
    SceneFactory::add(kPoster, [] { return PosterScene::createScene(); });
    SceneFactory::add(kMenu, [] { return MenuScene::createScene(); });
    SceneFactory::add(kWorldSelect, [] { return WorldSelect::createScene(); });
    SceneFactory::add(kLevelInfo, [] { return LevelInfo::createScene(); });
    SceneFactory::add(kIntro, [] { return IntroPopup::createScene(); });
    SceneFactory::add(kLanding, [] { return LandingPage::createScene(); });
    // The factory's functions take no arguments, so the market is registered under two names, one
    // for each scene it can be told it was opened from.
    SceneFactory::add(kMarket, [] { return Market::createScene(MENU_SCENE); });
    SceneFactory::add(kMarketAfterBattle, [] { return Market::createScene(GAME_SCENE); });
    SceneFactory::add(kBattle, [] { return DefenderMain::createScene(); });
}
