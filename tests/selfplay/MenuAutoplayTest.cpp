#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "scenes/LandingPage.h"
#include "scenes/MenuFixture.h"
#include "scenes/MenuScene.h"
#include "selfplay/SelfPlayOptions.h"

using namespace engine;

namespace {

// --autoplay --campaign: the menus walk themselves into the battle, through the armoury while
// an upgrade can be paid for.
class MenuAutoplay : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        h_.playItself({.campaign = true});
    }
};

TEST_F(MenuAutoplay, FromTheMenuThroughTheIntroAndTheStoryIntoTheBattle) {
    start("menu");
    h_.seconds(6.0f);
    ASSERT_NE(running(), nullptr);
    EXPECT_EQ(running()->getTag(), 5);  // the battle scene
    EXPECT_EQ(h_.game().upgrades().getUpgradeIndex("arrow"), 10);
}

// The menus too are walked by touches: with every touch taken before the game sees it, the menu
// stays where it is.
TEST_F(MenuAutoplay, TheMenusAreWalkedByTouches) {
    auto* thief = engine::EventListenerTouchOneByOne::create();
    thief->setSwallowTouches(true);
    int stolen = 0;
    thief->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++stolen > 0; };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(thief, -1);
    start("menu");
    h_.seconds(6.0f);
    EXPECT_EQ(depth(), 1u);
    EXPECT_NE(top<MenuScene>(), nullptr);
    EXPECT_EQ(stolen, 1) << "the start button's tap";
    director()->getEventDispatcher()->removeEventListener(thief);
}

TEST_F(MenuAutoplay, TheArmouryFirstWhenAnUpgradeIsAffordable) {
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
