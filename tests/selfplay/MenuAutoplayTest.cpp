#include <sys/socket.h>
#include <unistd.h>

#include "battle/DefenderMain.h"
#include "common/BattleJournal.h"
#include "common/Util.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/StoreEngine.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "scenes/LandingPage.h"
#include "scenes/MenuFixture.h"
#include "scenes/MenuScene.h"
#include "selfplay/PlayerSkill.h"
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

// A player who buys by need asks after a loss what to buy, over the descriptor it was given, buys
// that one thing, and asks again until it is told nothing; the answers wait in the socket before
// the questions come, as the game reads them in the same moment it asks.
class NeedAutoplay : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
        std::string why;
        h_.playItself({.campaign = true,
                       .player = *PlayerSkill::parse("regular:buys=need", &why),
                       .adviceFd = ends_[1]});
        h_.game().store().giveItem(currency::kCoins, 4000);
        h_.game().store().giveItem(currency::kGold, 70);
    }
    void TearDown() override {
        ::close(ends_[0]);
        ::close(ends_[1]);
        MenuTest::TearDown();
    }
    void answer(const std::string& lines) {
        ASSERT_EQ(::write(ends_[0], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    }
    std::string questions() {
        std::string all;
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(ends_[0], buf, sizeof buf, MSG_DONTWAIT)) > 0)
            all.append(buf, static_cast<std::size_t>(n));
        return all;
    }
    void lose() {
        BattleJournal::Entry lost;
        lost.world = lost.level = 1;
        h_.game().journal().record(lost);
    }
    int ends_[2] = {-1, -1};
};

TEST_F(NeedAutoplay, AfterALossItBuysWhatItIsToldOneThingAtATimeThenFights) {
    lose();
    answer("{\"buy\":\"wall\"}\n{\"buy\":\"\"}\n");
    start("landing");
    h_.seconds(8.0f);
    EXPECT_EQ(running()->getTag(), 5) << "into the battle once told nothing";
    auto* entities = &h_.game().upgrades();
    EXPECT_EQ(entities->getUpgradeIndex("wall"), 20);
    EXPECT_EQ(entities->getUpgradeIndex("arrow"), 10) << "affordable, but not asked for";
    EXPECT_EQ(entities->getUpgradeIndex("fireball"), 10);
    EXPECT_EQ(h_.game().store().getItem(currency::kGold), 20);
    const std::string q = questions();
    const std::string held = "\"upgrades\":{\"arrow\":10,\"fireball\":10,\"ice\":10,\"idol\":10,\"wall\":";
    // At 1-1 the ice's slot is open; the idol's opens in Benin, the fireball's in Sokoto.
    const std::string magic =
        "{\"thing\":\"fireball\",\"price\":15,\"in\":\"gold\",\"acts\":false},{\"thing\":\"ice\",\"price\":"
        "15,"
        "\"in\":\"gold\",\"acts\":true},{\"thing\":\"idol\",\"price\":15,\"in\":\"gold\",\"acts\":false}]}\n";
    const std::string arrow =
        "\"next\":[{\"thing\":\"arrow\",\"price\":4000,\"in\":\"coins\",\"acts\":true},";
    EXPECT_EQ(q, "{\"ask\":\"buy\",\"world\":1,\"level\":1,\"coins\":4000,\"gold\":70," + held +
                     "10,\"lightning\":10}," + arrow +
                     "{\"thing\":\"wall\",\"price\":50,\"in\":\"gold\",\"acts\":true}," + magic +
                     "{\"ask\":\"buy\",\"world\":1,\"level\":1,\"coins\":4000,\"gold\":20," + held +
                     "20,\"lightning\":10}," + arrow +
                     "{\"thing\":\"wall\",\"price\":100,\"in\":\"gold\",\"acts\":true}," + magic);
}

TEST_F(NeedAutoplay, AWinAsksForNothing) {
    start("landing");
    h_.seconds(5.0f);
    EXPECT_EQ(running()->getTag(), 5);
    EXPECT_EQ(questions(), "") << "no battle lost yet";
    EXPECT_EQ(h_.game().upgrades().getUpgradeIndex("arrow"), 10);
}

TEST_F(NeedAutoplay, NobodyToAskBuysNothing) {
    ::shutdown(ends_[0], SHUT_RDWR);
    lose();
    start("landing");
    h_.seconds(5.0f);
    EXPECT_EQ(running()->getTag(), 5);
    EXPECT_EQ(h_.game().store().getItem(currency::kCoins), 4000);
    EXPECT_TRUE(h_.log().containsSubstring("PurchaseAdvisor: "))
        << "the game plays on, and says why it bought nothing";
}

class BadAdvice : public NeedAutoplay, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadAdvice, BuysNothingAndSaysSo) {
    lose();
    answer(GetParam());
    start("landing");
    h_.seconds(5.0f);
    EXPECT_EQ(running()->getTag(), 5);
    EXPECT_NE(questions().find("\"next\""), std::string::npos);
    EXPECT_EQ(h_.game().store().getItem(currency::kCoins), 4000);
    EXPECT_TRUE(h_.log().containsSubstring("PurchaseAdvisor: "));
}

// A thing it cannot buy, a number, not JSON.
INSTANTIATE_TEST_SUITE_P(Answers, BadAdvice,
                         ::testing::Values("{\"buy\":\"sling\"}\n", "{\"buy\":3}\n", "buy the arrow\n"));

// A player who replays, after a loss at the level at hand, fights the won level of the page that
// paid most coins a second, if more than the loss; after a win it fights the level at hand.
class ReplayAutoplay : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        std::string why;
        h_.playItself({.campaign = true, .player = *PlayerSkill::parse("regular:replays=1", &why)});
        completeLevels(3);  // 1-4 is present
    }
    void record(int level, bool won, int frames, int coins) {
        BattleJournal::Entry e;
        e.world = 1;
        e.level = level;
        e.won = won;
        e.frames = frames;
        e.coinsAfter = coins;
        h_.game().journal().record(e);
    }
    int levelFought() {
        start("landing");
        h_.seconds(2.0f);
        auto* battle = dynamic_cast<DefenderMain*>(Util::gameLayer());
        return battle ? battle->getLevelCode() : -1;
    }
};

TEST_F(ReplayAutoplay, AfterALossTheWonLevelThatPaidBestIfBetterThanLosing) {
    record(1, true, 3600, 300);  // 5 coins a second
    record(2, true, 3600, 420);  // 7
    record(3, true, 7200, 600);  // 5
    record(4, false, 7200, 90);  // 0.75
    EXPECT_EQ(levelFought(), 12);
}

TEST_F(ReplayAutoplay, NotWhenTheLossPaidMoreNorAfterAWin) {
    record(2, true, 3600, 420);
    record(4, false, 600, 500);  // a short loss that paid well
    EXPECT_EQ(levelFought(), 14);
    record(2, true, 3600, 420);  // a replay won: the level at hand next
    EXPECT_EQ(levelFought(), 14);
}

}  // namespace
