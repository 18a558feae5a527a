/*
 * Lets the game play its own menus and checks where it ends up and what it bought on the way. The
 * options are set before start() builds the first scene; after that the tests only let time pass
 * and read the running scene, the upgrades and the purse.
 */
#include "MenuFixture.h"
#include "common/GameOptions.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "scenes/LandingPage.h"

using namespace engine;

namespace {

// --autoplay --campaign: the menus walk themselves into the battle, through the armoury while
// an upgrade can be paid for.
class Autoplay : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        h_.game().options().autoplay = true;
        h_.game().options().campaign = true;
    }
    void TearDown() override {
        h_.game().options().autoplay = false;
        h_.game().options().campaign = false;
        MenuTest::TearDown();
    }
};

TEST_F(Autoplay, FromTheMenuThroughTheIntroAndTheStoryIntoTheBattle) {
    start("menu");
    h_.seconds(6.0f);
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getTag(), 5);  // the battle scene
    // Index 10 is where the arrow starts: with nothing given to the purse, no upgrade was bought.
    EXPECT_EQ(h_.game().upgrades().getUpgradeIndex("arrow"), 10);
}

TEST_F(Autoplay, TheArmouryFirstWhenAnUpgradeIsAffordable) {
    // Gold goes 70 - 50 - 15 = 5 and coins go 4000 to 0, which leaves the walk free to go on to
    // the battle.
    h_.game().store().giveItem(currency::kCoins, 4000);
    h_.game().store().giveItem(currency::kGold, 70);
    start("landing");
    h_.seconds(5.0f);
    EXPECT_EQ(running()->getTag(), 5);
    auto* entities = &h_.game().upgrades();
    EXPECT_EQ(entities->getUpgradeIndex("arrow"), 20);
    EXPECT_EQ(entities->getUpgradeIndex("wall"), 20);      // 50 gold
    EXPECT_EQ(entities->getUpgradeIndex("fireball"), 20);  // and 15 of the 20 left
    EXPECT_EQ(h_.game().store().getItem(currency::kCoins), 0);
    EXPECT_EQ(h_.game().store().getItem(currency::kGold), 5);
}

}  // namespace
