#include <cstdlib>

#include "MenuFixture.h"
#include "economy/Currency.h"
#include "economy/StoreEngine.h"
#include "engine/scene/Director.h"
#include "scenes/LandingPage.h"
#include "scenes/Market.h"

// Pictures of every menu scene, for looking at: written only when KOBAR_SHOTS names a folder.
class Screenshots : public MenuTest {
protected:
    void shot(const std::string& name) {
        const char* dir = std::getenv("KOBAR_SHOTS");
        if (!dir) return;
        ASSERT_TRUE(h_.screenshot(std::string(dir) + "/" + name + ".png"));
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
    h_.seconds(1.0f);
    shot("intro");
    tap("Playbtn");
    h_.seconds(1.0f);
    shot("levelinfo");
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
    StoreEngine::getInstance()->giveItem(currency::kGold, 60);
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
    completeLevels(26);
    start("worldselect");
    h_.seconds(0.5f);
    shot("worldselect_world3");
}
