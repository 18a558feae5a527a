/*
 * Drives the StoreEngine that a GameHarness owns: balances are given, taken and spent, and the
 * tests compare the resulting counts, log lines and events. The fixture's set-up initialises the
 * store service with the catalogue, creates the store and then empties the log, so positions in
 * the log can be asserted exactly. In the refusals whose log is checked, "Bad Error" comes second,
 * behind a line that gives the reason. Relaunching swaps the database connection under the same
 * harness, which shows what was really written to the file.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/GameConfig.h"
#include "economy/Currency.h"
#include "economy/KobarAssets.h"
#include "economy/StoreEngine.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/storage/SettingsStore.h"
#include "engine/testing/Harness.h"
#include "services/store/StoreService.h"
#include "support/GameHarness.h"

namespace {

// A fresh data folder with the game's catalogue in the store.
class Facade : public ::testing::Test {
protected:
    void SetUp() override {
        initStore();
        h_.game().store();  // its one-time creation line is not what these tests look at
        // Emptied last, because the tests index into the log by absolute position and a line left
        // from set-up would shift them.
        h_.log().clear();
    }
    void initStore() {
        auto& service = h_.game().storeService();
        service.initialize();
        // The catalogue is built from the game's own ladder, so the test expectations below depend
        // on that ladder's prices.
        service.initialize(KobarAssets::create(h_.game().ladder()));
    }
    // The app relaunched: a new connection on the same file, the catalogue handed over again.
    void relaunch() {
        // The connection is replaced before the service is initialised again, so the second
        // initialisation works on the reopened file. The log is not cleared here.
        h_.reopenDatabase();
        initStore();
    }
    StoreEngine& store() { return h_.game().store(); }

    GameHarness h_;
};

// The index of the line, or -1.
int lineIndex(const engine::LogCapture& log, const std::string& line) {
    // The whole line has to match, and the first match wins, so repeated lines report their
    // earliest position.
    const auto& l = log.lines();
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i] == line) return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST_F(Facade, BuyingWithExactlyEnoughSucceeds) {
    // 4000 coins is the full price of Arrow_2, so the purchase must accept a balance equal to the
    // price and leave 0.
    ASSERT_TRUE(store().giveItem(currency::kCoins, 4000));
    h_.log().clear();
    EXPECT_TRUE(store().buyItem("Arrow_2"));
    EXPECT_EQ(store().getItem(currency::kCoins), 0);
    EXPECT_EQ(store().getItem("Arrow_2"), 1);
    EXPECT_TRUE(h_.log().lines().empty());
}

TEST_F(Facade, BuyingOneShortFailsChangesNothingAndLogsTwoLines) {
    // One coin below the price of 4000. The gold given next is a bystander that a refused purchase
    // must not touch.
    ASSERT_TRUE(store().giveItem(currency::kCoins, 3999));
    ASSERT_TRUE(store().giveItem(currency::kGold, 5));
    h_.log().clear();
    EXPECT_FALSE(store().buyItem("Arrow_2"));
    EXPECT_EQ(store().getItem(currency::kCoins), 3999);
    EXPECT_EQ(store().getItem(currency::kGold), 5);
    EXPECT_EQ(store().getItem("Arrow_2"), 0);
    const auto& lines = h_.log().lines();
    // An ASSERT, so the indexing below is not reached with fewer lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "StoreScene::getItemBalance: not enough coins to buy Arrow_2: 3999 of 4000");
    EXPECT_EQ(lines[1], "Bad Error");
}

TEST_F(Facade, TheSecondWallCostsTheSameAsTheFirstAndUnderscoredIdsNameNothing) {
    ASSERT_TRUE(store().giveItem(currency::kGold, 100));
    // Each wall takes 50 gold: 100 falls to 50 here and to 0 with wall1.
    EXPECT_TRUE(store().buyItem("wall2"));
    EXPECT_EQ(store().getItem(currency::kGold), 50);
    EXPECT_TRUE(store().buyItem("wall1"));
    EXPECT_EQ(store().getItem(currency::kGold), 0);

    ASSERT_TRUE(store().giveItem(currency::kGold, 500));
    h_.log().clear();
    // With 500 gold in hand the price cannot be the obstacle; only the id is at fault.
    EXPECT_FALSE(store().buyItem("wall_2"));
    EXPECT_EQ(store().getItem(currency::kGold), 500);
    EXPECT_EQ(lineIndex(h_.log(), "Bad Error"), 1);
    // A search from the end limited to position 0 is a starts-with test, so the rest of the reason
    // is left open.
    EXPECT_EQ(h_.log().lines()[0].rfind("StoreScene::getItemBalance: ", 0), 0u);
}

TEST_F(Facade, GiveAndTakeFailuresAreLoggedTheSameWay) {
    h_.log().clear();
    // A fresh folder holds no gold, so taking even 1 must fail.
    EXPECT_FALSE(store().takeItem(currency::kGold, 1));
    EXPECT_FALSE(store().giveItem("nothing", 1));
    EXPECT_EQ(h_.log().count("Bad Error"), 2);
    EXPECT_EQ(lineIndex(h_.log(), "Bad Error"), 1);
}

TEST_F(Facade, AnUnknownIdReadsZeroAndLogsNothing) {
    h_.log().clear();
    // Unlike a failed give, take or buy, a plain read of an unknown id is silent.
    EXPECT_EQ(store().getItem("Gun"), 0);
    EXPECT_EQ(store().getItem("wall_1"), 0);
    EXPECT_TRUE(h_.log().lines().empty());
}

TEST_F(Facade, BalancesAndCountsSurviveARelaunch) {
    store().giveItem(currency::kCoins, 2500);
    store().giveItem(currency::kGold, 60);
    store().buyItem("Sling_2");
    store().buyItem("wall3");
    store().setDecision(StoreEngine::kNotNewUser, true);
    store().addCount(StoreEngine::kTotalKills, 7);
    relaunch();
    // 2500 coins less the 200 spent on Sling_2.
    EXPECT_EQ(store().getItem(currency::kCoins), 2300);
    EXPECT_EQ(store().getItem(currency::kGold), 60);  // wall3 costs 100: it was refused
    EXPECT_EQ(store().getItem("Sling_2"), 1);
    EXPECT_EQ(store().getItem("wall3"), 0);
    EXPECT_TRUE(store().getDecision(StoreEngine::kNotNewUser));
    EXPECT_EQ(store().getCount(StoreEngine::kTotalKills), 7);
}

TEST_F(Facade, GiveTakeAndBuyEachSendTheBalanceChangedEvent) {
    int events = 0;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The listener captures a local counter by reference, so it has to be removed before the test
    // returns; the dispatcher belongs to the Director, not to this test.
    auto* l = dispatcher->addCustomEventListener(store::StoreService::EVENT_CURRENCY_BALANCE_CHANGED,
                                                 [&](engine::EventCustom*) { ++events; });
    store().giveItem(currency::kCoins, 300);
    EXPECT_EQ(events, 1);
    store().takeItem(currency::kCoins, 50);
    EXPECT_EQ(events, 2);
    // 300 given less 50 taken leaves 250, enough for this purchase. It changes both a balance and
    // an item count, yet sends one event.
    store().buyItem("Spear_2");
    EXPECT_EQ(events, 3);
    store().buyItem("Spear_3");  // 50 left: refused
    EXPECT_EQ(events, 3);
    dispatcher->removeEventListener(l);
}

TEST_F(Facade, CountsAndDecisions) {
    EXPECT_FALSE(store().getDecision("world_2_completed_shown"));
    // Adding zero still writes the key, which tells a counter that stands at 0 from one that was
    // never stored.
    store().addCount(StoreEngine::kTotalKills, 0);
    EXPECT_TRUE(h_.game().settings().hasKey(StoreEngine::kTotalKills));
    EXPECT_EQ(store().getCount(StoreEngine::kTotalKills), 0);
    store().addCount(StoreEngine::kTotalKills, 7);
    store().addCount(StoreEngine::kTotalKills, 5);
    EXPECT_EQ(store().getCount(StoreEngine::kTotalKills), 12);
    // Setting replaces the value, whereas addCount accumulates: 0 + 7 + 5 gave the 12 above.
    store().setCount("HScore", 40);
    EXPECT_EQ(store().getCount("HScore"), 40);
    store().setDecision("world_2_completed_shown", true);
    EXPECT_TRUE(store().getDecision("world_2_completed_shown"));
}
