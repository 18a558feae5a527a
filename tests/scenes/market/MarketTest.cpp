#include "../../scenes/MenuFixture.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "engine/event/EventDispatcher.h"
#include "engine/ui/PageView.h"
#include "scenes/LandingPage.h"
#include "scenes/Market.h"
#include "scenes/MenuScene.h"
#include "services/store/StoreService.h"

using namespace engine;

namespace {

class Armoury : public MenuTest {
protected:
    // The armoury pushed over the menu, as the menu's store button does (without its slide).
    Market* open(int parent = MENU_SCENE) {
        start("menu");
        director()->pushScene(Market::createScene(h_.game(), parent));
        h_.frames(2);
        return top<Market>();
    }
    StoreEngine& store() { return h_.game().store(); }
    int index(const char* key) { return h_.game().upgrades().getUpgradeIndex(key); }
    void setIndex(const char* key, int value) {
        while (index(key) < value) h_.game().upgrades().upgrade(key);
    }
    void buy(const char* panel) { tapAt(buttonIn(panel)); }
};

TEST_F(Armoury, AFreshInstallShowsLevelTenAndTheFirstPrices) {
    Market* m = open();
    ASSERT_NE(m, nullptr);
    // The order is that of ThingId, since i is cast to the id below. A thing added to kThings
    // needs its price here too, or the loop reads past the end of the array.
    const char* prices[] = {"200", "4000", "200", "15", "15", "15", "50"};
    for (int i = 0; i < Market::kThingCount; ++i) {
        SCOPED_TRACE(Market::kThings[i].panel);
        auto id = static_cast<Market::ThingId>(i);
        ASSERT_NE(m->getLevelLabel(id), nullptr);
        ASSERT_NE(m->getCostLabel(id), nullptr);
        EXPECT_EQ(m->getLevelLabel(id)->getString(), "+10");
        EXPECT_EQ(m->getCostLabel(id)->getString(), prices[i]);
    }
    EXPECT_EQ(ui::Helper::seekNodeByName(running(), "WEAPONSBTN")->getColor(), Color3B::red());
    EXPECT_EQ(ui::Helper::seekNodeByName(running(), "magic_btn")->getColor(), Color3B::white());
    EXPECT_FALSE(ui::Helper::seekNodeByName(running(), "playbtn")->isVisible());
    EXPECT_EQ(textOf("CowrieScore"), "0");
    EXPECT_EQ(textOf("GoldScore"), "0");
}

// The ladder's prices are the one source: set before the launch, they are what the catalogue
// charges and what the cards show. Set after it, they are refused, as the catalogue is made by then.
TEST_F(Armoury, TheLaddersPricesAreWhatTheCardsShowAndThePurchaseCharges) {
    h_.game().setPrices(UpgradeLadder::pricesOf(Tuning::current()));
    EXPECT_TRUE(h_.log().contains("Game: the prices come after the ladder was made; they are not used"));

    h_.relaunch();
    UpgradeLadder::Prices prices = UpgradeLadder::pricesOf(Tuning::current());
    prices[UpgradeLadder::kArrow][1] = 2000;  // the arrow's first upgrade
    prices[UpgradeLadder::kWall][1] = 7;
    h_.game().setPrices(prices);
    initializeStorePlugin(h_.game());
    registerGameScenes(h_.game());
    ASSERT_TRUE(store().giveItem(currency::kCoins, 2000));
    Market* m = open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getCostLabel(Market::kArrow)->getString(), "2000");
    EXPECT_EQ(m->getCostLabel(Market::kWall)->getString(), "7");
    EXPECT_EQ(m->getCostLabel(Market::kSpear)->getString(), "200");
    buy("arrowbg");
    EXPECT_EQ(store().getItem(currency::kCoins), 0);
    EXPECT_EQ(store().getItem("Arrow_2"), 1);
    EXPECT_EQ(index("arrow"), 20);
}

TEST_F(Armoury, ExactlyEnoughCoinsBuyTheSpear) {
    // Exactly the first spear price; the next test has one coin less, so the two together pin the
    // limit down to the coin.
    ASSERT_TRUE(store().giveItem(currency::kCoins, 200));
    Market* m = open();
    buy("spearbg");
    // Paid at once and the index already raised; the labels follow a quarter of a second later.
    EXPECT_EQ(store().getItem(currency::kCoins), 0);
    // The good's number is one above the tens of the index: at 10 the tap buys Spear_2, at 20
    // Spear_3, and for the arrow at 60 Arrow_7.
    EXPECT_EQ(store().getItem("Spear_2"), 1);
    EXPECT_EQ(index("spear"), 20);
    EXPECT_EQ(m->getLevelLabel(Market::kSpear)->getString(), "+10");
    h_.seconds(0.3f);
    EXPECT_EQ(m->getLevelLabel(Market::kSpear)->getString(), "+20");
    EXPECT_EQ(m->getCostLabel(Market::kSpear)->getString(), "300");
    EXPECT_EQ(m->getNotificationText()->getString(), "Item purchased");
    EXPECT_EQ(textOf("CowrieScore"), "0");
    // A confirmation, told apart from the refusal by its look and its sound.
    EXPECT_TRUE(m->getNotificationTick()->isVisible());
    EXPECT_EQ(m->getNotificationText()->getColor(), DrelkoScene::kConfirmationColour);
    EXPECT_EQ(h_.audio().count("playEffect"), 1);
    EXPECT_EQ(h_.audio().callsOf("playEffect")[0].name, Market::kPurchaseSound);
}

TEST_F(Armoury, OneCoinShortFailsAndChangesNothing) {
    ASSERT_TRUE(store().giveItem(currency::kCoins, 199));
    Market* m = open();
    // Cleared after opening, so that the message found below can only come from the purchase.
    h_.log().clear();
    buy("spearbg");
    EXPECT_TRUE(h_.log().contains("Bad Error"));
    EXPECT_EQ(m->getNotificationText()->getString(),
              "You do not have \n sufficient funds \n to buy this item");
    EXPECT_FALSE(m->getNotificationTick()->isVisible());
    EXPECT_EQ(m->getNotificationText()->getColor(), engine::Color3B::red());
    EXPECT_EQ(h_.audio().count("playEffect"), 0);
    // Longer than the quarter second a successful purchase needs for its labels, so a late change
    // would show up here.
    h_.seconds(0.5f);
    EXPECT_EQ(store().getItem(currency::kCoins), 199);
    EXPECT_EQ(index("spear"), 10);
    EXPECT_EQ(m->getLevelLabel(Market::kSpear)->getString(), "+10");
    EXPECT_EQ(m->getCostLabel(Market::kSpear)->getString(), "200");
    EXPECT_EQ(textOf("CowrieScore"), "199");
}

// A thing at its last level says MAX where its price was and its button cannot be pressed, also
// when the armoury is opened anew; buying the last level turns the card so at once.
TEST_F(Armoury, AThingAtItsLastLevelSaysMaxAndCannotBeBought) {
    struct Case {
        const char *key, *panel, *tab;
        int index;
        Market::ThingId id;
        const char* currency;
    } cases[] = {{"sango", "idolbg", "magic_btn", 50, Market::kIdol, currency::kGold},
                 {"arrow", "arrowbg", "WEAPONSBTN", 70, Market::kArrow, currency::kCoins}};
    for (const Case& c : cases) {
        setIndex(c.key, c.index);
        ASSERT_TRUE(store().giveItem(c.currency, 100000));
        for (int visit = 0; visit < 2; ++visit) {
            SCOPED_TRACE(testing::Message() << c.key << ", visit " << visit);
            director()->reset();
            Market* m = open();
            tapAt(ui::Helper::seekNodeByName(running(), c.tab));
            h_.seconds(0.5f);
            EXPECT_EQ(m->getLevelLabel(c.id)->getString(), "+" + std::to_string(c.index));
            EXPECT_EQ(m->getCostLabel(c.id)->getString(), "MAX");
            EXPECT_EQ(m->offerOf(c.id), Market::Offer::AtTheTop);
            EXPECT_FALSE(m->getUpgradeButton(c.id)->isEnabled());
            EXPECT_EQ(m->getUpgradeButton(c.id)->getTitleText(), "MAX");
            EXPECT_FALSE(ui::Helper::seekNodeByName(buttonIn(c.panel)->getParent(), "currency")->isVisible());
            buy(c.panel);
            h_.seconds(0.5f);
            EXPECT_EQ(store().getItem(c.currency), 100000);
            EXPECT_EQ(index(c.key), c.index);
            EXPECT_EQ(m->getNotificationText()->getString(), "") << "no message either";
        }
    }
}

TEST_F(Armoury, BuyingTheArrowsLastLevelTurnsItsCardToMax) {
    setIndex("arrow", 60);
    ASSERT_TRUE(store().giveItem(currency::kCoins, 20000));
    Market* m = open();
    EXPECT_EQ(m->getCostLabel(Market::kArrow)->getString(), "20000");
    EXPECT_EQ(m->getUpgradeButton(Market::kArrow)->getTitleText(), "UPGRADE");
    buy("arrowbg");
    h_.seconds(0.3f);
    EXPECT_EQ(store().getItem("Arrow_7"), 1);
    EXPECT_EQ(m->getLevelLabel(Market::kArrow)->getString(), "+70");
    EXPECT_EQ(m->getCostLabel(Market::kArrow)->getString(), "MAX");
    EXPECT_FALSE(m->getUpgradeButton(Market::kArrow)->isEnabled());
}

// A good the purse cannot pay is marked before the tap, in words and grey as well as in the
// colour of its price, and the mark follows the purse; the tap still tells why.
TEST_F(Armoury, AGoodThePurseCannotPayIsMarkedBeforeTheTap) {
    ASSERT_TRUE(store().giveItem(currency::kCoins, 250));
    Market* m = open();
    struct Card {
        Market::ThingId id;
        Market::Offer offer;
        const char* title;
    } before[] = {{Market::kSpear, Market::Offer::Affordable, "UPGRADE"},
                  {Market::kArrow, Market::Offer::TooDear, "NEED MORE"},
                  {Market::kSling, Market::Offer::Affordable, "UPGRADE"}};
    for (const Card& c : before) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(m->offerOf(c.id), c.offer);
        EXPECT_EQ(m->getUpgradeButton(c.id)->getTitleText(), c.title);
        EXPECT_TRUE(m->getUpgradeButton(c.id)->isEnabled()) << "a tap still explains";
        EXPECT_EQ(m->getUpgradeButton(c.id)->getColor(),
                  c.offer == Market::Offer::TooDear ? Market::kTooDearTint : engine::Color3B::white());
        EXPECT_EQ(m->getCostLabel(c.id)->getColor(),
                  c.offer == Market::Offer::TooDear ? Market::kTooDearPrice : Market::kPriceInk);
    }
    buy("spearbg");  // 200 of the 250
    h_.seconds(0.5f);
    EXPECT_EQ(m->offerOf(Market::kSling), Market::Offer::TooDear) << "50 coins do not pay 200";
    EXPECT_EQ(m->getUpgradeButton(Market::kSling)->getTitleText(), "NEED MORE");
    EXPECT_EQ(m->offerOf(Market::kSpear), Market::Offer::TooDear) << "its next level costs 300";
    store().giveItem(currency::kCoins, 5000);  // a payout arriving while the armoury shows
    EXPECT_EQ(m->offerOf(Market::kArrow), Market::Offer::Affordable);
    EXPECT_EQ(m->getUpgradeButton(Market::kArrow)->getTitleText(), "UPGRADE");
    buy("arrowbg");
    h_.seconds(0.5f);
    EXPECT_EQ(index("arrow"), 20);
}

// Leaving at once after paying keeps the upgrade: it is raised with the purchase, not later.
TEST_F(Armoury, LeavingRightAfterAPurchaseKeepsTheUpgrade) {
    ASSERT_TRUE(store().giveItem(currency::kGold, 50));
    open();
    tapAt(ui::Helper::seekNodeByName(running(), "WALL"));
    h_.seconds(0.5f);
    buy("wallbg");
    back();  // within the quarter second
    h_.seconds(1.0f);
    EXPECT_NE(top<MenuScene>(), nullptr);
    EXPECT_EQ(store().getItem(currency::kGold), 0);
    EXPECT_EQ(index("wall"), 20);
}

// Two taps within a quarter second buy two levels, one after the other, never one level twice.
TEST_F(Armoury, TwoQuickTapsBuyTwoDifferentLevels) {
    // The first two spear prices, 200 and 300. If the second tap still went by the old level, it
    // would buy Spear_2 again and leave 100 coins.
    ASSERT_TRUE(store().giveItem(currency::kCoins, 500));
    Market* m = open();
    buy("spearbg");
    buy("spearbg");
    EXPECT_EQ(store().getItem("Spear_2"), 1);
    EXPECT_EQ(store().getItem("Spear_3"), 1);
    EXPECT_EQ(store().getItem(currency::kCoins), 0);
    EXPECT_EQ(index("spear"), 30);
    h_.seconds(0.4f);
    EXPECT_EQ(m->getLevelLabel(Market::kSpear)->getString(), "+30");
    EXPECT_EQ(m->getCostLabel(Market::kSpear)->getString(), "400");
}

TEST_F(Armoury, BackByParentScene) {
    // From the menu and from the landing page: back to that very scene.
    for (int parent : {MENU_SCENE, LANDING_SCENE}) {
        SCOPED_TRACE(parent);
        director()->reset();
        start("menu");
        if (parent == LANDING_SCENE) director()->pushScene(LandingPage::createScene(h_.game()));
        h_.frames(1);
        Scene* below = director()->getSceneStack().back();
        director()->pushScene(Market::createScene(h_.game(), parent));
        h_.frames(2);
        ASSERT_TRUE(tap("backbtn"));
        h_.frames(1);
        EXPECT_EQ(running(), below);
    }
    // From the end of a battle it replaced the battle: back makes a new landing page.
    director()->reset();
    start("menu");
    director()->pushScene(Market::createScene(h_.game(), GAME_SCENE));
    h_.frames(2);
    ASSERT_TRUE(tap("backbtn"));
    h_.frames(2);
    EXPECT_NE(top<LandingPage>(), nullptr);
    EXPECT_EQ(depth(), 2u);
    // Any other value: the back button does nothing.
    director()->reset();
    start("menu");
    director()->pushScene(Market::createScene(h_.game(), 7));
    h_.frames(2);
    ASSERT_TRUE(tap("backbtn"));
    h_.frames(2);
    EXPECT_NE(top<Market>(), nullptr);
}

TEST_F(Armoury, ABalanceChangeWhileOpenShowsAtOnce) {
    open();
    ASSERT_TRUE(store().giveItem(currency::kCoins, 35));
    // Read without running a frame in between, so the label has to be changed by the balance event
    // itself.
    EXPECT_EQ(textOf("CowrieScore"), "35");
    ASSERT_TRUE(store().giveItem(currency::kGold, 7));
    EXPECT_EQ(textOf("GoldScore"), "7");
    EXPECT_EQ(textOf("CowrieScore"), "35");
}

// Once the armoury has left the stage no balance change reaches it, even before it is destroyed.
TEST_F(Armoury, TheBalanceListenerGoesWithTheArmoury) {
    // This reference keeps the scene alive after it is popped. Without it, destruction could be
    // what removes the listener, and the test could not tell leaving from dying.
    RefPtr<Market> kept = open();
    ASSERT_TRUE(kept->isListeningForBalances());
    const std::size_t listeners = director()->getEventDispatcher()->listenerCount();
    back();
    h_.frames(1);
    EXPECT_FALSE(kept->isListeningForBalances());
    EXPECT_LT(director()->getEventDispatcher()->listenerCount(), listeners);
    ASSERT_TRUE(store().giveItem(currency::kCoins, 10));
    EXPECT_EQ(kept->getChildrenCount() > 0, true);
    auto* cowries = ui::Helper::seekByName<ui::Text>(kept.get(), "CowrieScore");
    ASSERT_NE(cowries, nullptr);
    // Ten coins were given after leaving, so the old text shows that the change did not arrive.
    EXPECT_EQ(cowries->getString(), "0");
    kept.reset();
    h_.frames(1);
    ASSERT_TRUE(store().giveItem(currency::kCoins, 10));  // the armoury is gone: nothing to reach
}

TEST_F(Armoury, TabsTurnThePagesAndOnlyTheTouchedTabIsRed) {
    Market* m = open();
    // The scene opens on page 0, so the weapons tab comes last; tapped first, it would prove no
    // page turn.
    struct Case {
        const char* tab;
        int page;
    } cases[] = {{"magic_btn", 1}, {"WALL", 2}, {"WEAPONSBTN", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        tapAt(ui::Helper::seekNodeByName(running(), c.tab));
        h_.seconds(0.5f);
        EXPECT_EQ(m->getPages()->getCurrentPageIndex(), c.page);
        for (const char* tab : {"WEAPONSBTN", "magic_btn", "WALL"})
            EXPECT_EQ(ui::Helper::seekNodeByName(running(), tab)->getColor(),
                      std::string(tab) == c.tab ? Color3B::red() : Color3B::white())
                << tab;
    }
}

// A gold purchase on the magic page, reached by its tab, with its message.
TEST_F(Armoury, BuyingMagicWithGold) {
    ASSERT_TRUE(store().giveItem(currency::kGold, 15));
    Market* m = open();
    tapAt(ui::Helper::seekNodeByName(running(), "magic_btn"));
    h_.seconds(0.5f);
    buy("firebg");
    h_.seconds(0.3f);
    EXPECT_EQ(store().getItem(currency::kGold), 0);
    EXPECT_EQ(index("fireball"), 20);
    EXPECT_EQ(m->getLevelLabel(Market::kFireball)->getString(), "+20");
    EXPECT_EQ(m->getCostLabel(Market::kFireball)->getString(), "20");
    EXPECT_EQ(textOf("GoldScore"), "0");
}

}  // namespace
