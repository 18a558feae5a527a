/*
 * Drives the menus the way a player would, with taps and simulated time, and saves a PNG at each
 * stop. Each test first sets up the progress, balance or options it needs, then starts a scene,
 * waits for it to settle and calls the shared helper. Nothing compares the images: a test fails
 * when a picture cannot be written or a step of the fixture fails. The order of steps matters, as
 * each picture shows the state left by the taps before it.
 */
#include <cstdlib>

#include "MenuFixture.h"
#include "common/PlayerOptions.h"
#include "economy/Currency.h"
#include "economy/StoreEngine.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "progression/LevelStars.h"
#include "scenes/AchievementToast.h"
#include "scenes/LandingPage.h"
#include "scenes/Market.h"

// Pictures of every menu scene, for looking at: written only when KOBAR_SHOTS names a folder.
class Screenshots : public MenuTest {
protected:
    // A failed write ends only this helper, since ASSERT_TRUE returns from the function it stands
    // in; the test is marked failed but goes on to its next picture.
    void shot(const std::string& name, int width = 1920, int height = 1080) {
        const char* dir = std::getenv("KOBAR_SHOTS");
        if (!dir) return;
        ASSERT_TRUE(h_.screenshot(std::string(dir) + "/" + name + ".png", width, height));
    }
};

TEST_F(Screenshots, EveryScene) {
    if (!std::getenv("KOBAR_SHOTS")) GTEST_SKIP() << "set KOBAR_SHOTS to a folder to write them";
    start("poster");
    shot("poster");
    h_.seconds(4.0f);
    shot("menu");
    tap("InfoBtn");
    h_.seconds(3.0f);
    shot("credits");
    tap("root");
    h_.tapNode("StartBtn");
    h_.seconds(1.0f);
    shot("worldselect");
    // The intro comes to a new player about a second after the world selection arrives, so
    // kNotNewUser must stay unset in this test.
    h_.seconds(1.0f);
    shot("intro");
    tap("Playbtn");
    h_.seconds(1.0f);
    shot("levelinfo");
    // The intro and the story both name their button Playbtn: the first tap led to the story, this
    // one leads on to the landing page.
    tap("Playbtn");
    h_.seconds(1.0f);
    shot("landing");
    tap("upgrade_button");
    h_.seconds(0.5f);
    shot("market_weapons");
    tap("magic_btn");
    h_.seconds(0.5f);
    shot("market_magic");
    tap("WALL");
    h_.seconds(0.5f);
    shot("market_wall");
    // The wall's first upgrade costs 50 gold, so 60 pays for it. No coins are given, so the arrow
    // at 4000 is refused further down.
    h_.game().store().giveItem(currency::kGold, 60);
    tapAt(buttonIn("wallbg"));
    h_.seconds(1.2f);
    shot("market_notification");
    h_.seconds(6.0f);
    tap("WEAPONSBTN");
    h_.seconds(0.5f);
    tapAt(buttonIn("arrowbg"));
    h_.seconds(2.0f);
    shot("market_no_funds");
}

TEST_F(Screenshots, Congratulations) {
    if (!std::getenv("KOBAR_SHOTS")) GTEST_SKIP() << "set KOBAR_SHOTS to a folder to write them";
    completeLevels(10);
    start("landing");
    h_.seconds(2.5f);
    shot("congratulations_world2");
    engine::Director::getInstance()->reset();
    completeLevels(40);
    start("landing");
    h_.seconds(2.5f);
    shot("congratulations_world5");
    engine::Director::getInstance()->reset();
    // With ten levels to a world, 26 wins are two full worlds and six levels of the third.
    completeLevels(26);
    start("worldselect");
    h_.seconds(0.5f);
    shot("worldselect_world3");
}

// The two panels of the main menu, with some progress to show, and the notice of an unlock.
TEST_F(Screenshots, ThePanelsOfTheMainMenu) {
    if (!std::getenv("KOBAR_SHOTS")) GTEST_SKIP() << "set KOBAR_SHOTS to a folder to write them";
    const GameConfig& config = h_.game().config();
    for (int i = 0; i < 4; ++i) h_.game().achievements().incrementAchievement(config.iceAchievementId(), 1);
    for (int i = 0; i < 37; ++i) h_.game().ledger().bookKill(1);
    h_.game().achievements().unlockAchievement(config.nriDefeatedAchievementId());
    start("menu");
    h_.seconds(2 * AchievementToast::kShowSeconds + 0.5f);  // the notices of those unlocks are over
    tap("LeaderBoardBtn");
    h_.seconds(0.5f);
    shot("achievements", 1280, 720);
    back();
    tap("SettingsBtn");
    tap("music_switch");
    h_.seconds(0.5f);
    shot("settings", 1280, 720);
    back();
    // Unlocked with the menu already running, so that its notice is still up half a second later.
    h_.game().achievements().unlockAchievement(config.beninDefeatedAchievementId());
    h_.seconds(0.5f);
    shot("achievement_unlocked", 1280, 720);
}

// The level page with the stars of won levels, the map's kingdoms and the options in the settings,
// for the docs.
TEST_F(Screenshots, ThePagesOfAPlayerWellOn) {
    if (!std::getenv("KOBAR_SHOTS")) GTEST_SKIP() << "set KOBAR_SHOTS to a folder to write them";
    completeLevels(16);
    h_.game().store().setDecision(StoreEngine::kNotNewUser, true);
    LevelStars stars(h_.game().settings());
    const int earned[] = {3, 3, 2, 3, 1, 2, 3, 2, 2, 3, 3, 2, 1, 2, 3, 3};
    // Ten levels to a world: i = 9 records world 1, level 10, and i = 10 records world 2, level 1.
    // The last, i = 15, is world 2, level 6, matching the 16 levels completed above.
    for (int i = 0; i < 16; ++i) stars.record(1 + i / 10, 1 + i % 10, earned[i]);
    h_.game().store().giveItem(currency::kCoins, 2750);
    h_.game().store().giveItem(currency::kGold, 21);
    start("landing");
    top<LandingPage>()->pickLevel(3);
    h_.seconds(1.0f);
    shot("level-page-stars", 1280, 720);
    director()->reset();
    start("worldselect");
    h_.seconds(0.5f);
    shot("map-kingdoms", 1280, 720);
    director()->reset();
    // The options are stored before the menu starts, so the panel opens with them already set.
    h_.game().settings().setIntegerForKey(PlayerOptions::kTextSizeKey, 125);
    h_.game().settings().setBoolForKey(PlayerOptions::kCaptionsKey, true);
    h_.game().settings().setIntegerForKey(PlayerOptions::kAssistKey, 75);
    start("menu");
    tap("SettingsBtn");
    h_.seconds(0.5f);
    shot("options-panel", 1280, 720);
}
