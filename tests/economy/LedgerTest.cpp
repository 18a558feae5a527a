#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/StorePlugin.h"
#include "common/GameConfig.h"
#include "economy/Currency.h"
#include "economy/GameManager.h"
#include "economy/Ledger.h"
#include "economy/StoreEngine.h"
#include "engine/platform/GameServices.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/Transaction.h"
#include "engine/testing/Harness.h"
#include "online/GPGSManager.h"
#include "progression/LevelManager.h"
#include "progression/LevelStars.h"
#include "services/levels/Level.h"
#include "services/levels/LevelService.h"
#include "support/GameHarness.h"

namespace {

// A fresh save with the store and the campaign as at launch, and the ledger over them.
class LedgerTest : public ::testing::Test {
protected:
    void SetUp() override { initializeStorePlugin(h_.game()); }

    int balance(const char* item) { return h_.game().store().getItem(item); }
    int steps(const std::string& id) { return h_.game().gameServices().progress(id).steps; }
    bool unlocked(const std::string& id) { return h_.game().gameServices().progress(id).unlocked; }
    levels::Level* levelAt(int world, int number) {
        return h_.game()
            .levelService()
            .getMainWorld()
            ->innerWorldAt(world - 1)
            ->innerWorldAt(number - 1)
            ->asLevel();
    }
    const GameConfig& config() { return h_.game().config(); }

    GameHarness h_;
    Ledger& ledger_ = h_.game().ledger();
};

}  // namespace

TEST_F(LedgerTest, AKillPaysTwiceItsWeightAndStepsEveryKillAchievement) {
    std::vector<std::string> stepped;
    GPGSManager::setCallHook([&](const GPGSManager::Call& c) { stepped.push_back(c.id); });
    EXPECT_EQ(ledger_.bookKill(1), 2);
    GPGSManager::setCallHook({});
    const std::vector<std::string> inOrder = {config().killAchievementId1(), config().killAchievementId2(),
                                              config().killAchievementId3(), config().killAchievementId4()};
    EXPECT_EQ(stepped, inOrder);
    EXPECT_EQ(ledger_.bookKill(2.5f), 5);
    EXPECT_EQ(ledger_.bookKill(0.4f), 0) << "a fraction of a coin is not paid";
    EXPECT_EQ(balance(currency::kCoins), 7);
    for (const std::string* id : {&config().killAchievementId1(), &config().killAchievementId2(),
                                  &config().killAchievementId3(), &config().killAchievementId4()})
        EXPECT_EQ(steps(*id), 3) << *id;
}

// Each event is one unit: inside a unit that is given up, none of it is left, not half of it.
TEST_F(LedgerTest, AnEventGivenUpLeavesNothingOfItBehind) {
    levels::Level* level = levelAt(1, 1);
    level->start();
    {
        engine::Transaction abandoned(engine::Database::getInstance());
        ledger_.bookKill(3);
        ledger_.endBattle({true, 4, level, 11, 60, 100});
    }
    EXPECT_EQ(balance(currency::kCoins), 0);
    EXPECT_EQ(LevelStars(h_.game().settings()).best(1, 1), 0) << "no stars either";
    EXPECT_EQ(balance(currency::kGold), 0);
    EXPECT_EQ(steps(config().killAchievementId1()), 0);
    EXPECT_EQ(h_.game().store().getCount(StoreEngine::kTotalKills), 0);
    EXPECT_FALSE(levelAt(1, 1)->isCompleted());
}

TEST_F(LedgerTest, AVictoryPaysByLevelCodeAndWallAndAllOfItIsBookedWithTheEnd) {
    struct Case {
        int code;
        float wall;
        int levelCoins, bonus;
    } cases[] = {
        {11, 0, 275, 0},      {11, 1.99f, 275, 0},  // half the wall, truncated
        {11, -6, 275, 0},                           // a wall below nothing takes nothing away
        {23, 73.9f, 575, 36}, {50, 100, 1250, 50},
    };
    int coins = 0, gold = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const VictoryPayout paid = ledger_.endBattle({true, 0, nullptr, c.code, c.wall});
        EXPECT_EQ(paid.levelCoins, c.levelCoins);
        EXPECT_EQ(paid.wallBonus, c.bonus);
        EXPECT_EQ(paid.coins, c.levelCoins + c.bonus);
        EXPECT_EQ(paid.gold, 3);
        coins += paid.coins;
        gold += paid.gold;
        EXPECT_EQ(balance(currency::kCoins), coins);
        EXPECT_EQ(balance(currency::kGold), gold);
    }
    // The best payout so far is the score: 1300, and a smaller one after it does not lower it.
    ledger_.endBattle({true, 0, nullptr, 11, 0});
    EXPECT_EQ(h_.game().settings().getIntegerForKey("HScore", 0), 1300);
}

// A victory's stars go by the wall's share of its full life left (40 % and 75 % in the shipped
// tuning); each level keeps its best, per level, whatever victories come later.
TEST_F(LedgerTest, AVictoryEarnsStarsByTheWallLeftAndTheLevelKeepsItsBest) {
    struct Case {
        int code;
        float wall, full;
        int stars;
        bool best;
        int kept;  // the level's stars after it
    } cases[] = {
        {11, 39.9f, 100, 1, true, 1}, {11, 40, 100, 2, true, 2},  {11, 0, 100, 1, false, 2},
        {11, 112, 150, 2, false, 2},  {11, 113, 150, 3, true, 3}, {30, 5, 0, 1, true, 1},  // 2-10, no wall
        {12, 150, 150, 3, true, 3},
    };
    const LevelStars stars(h_.game().settings());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.wall) + " of " +
                     std::to_string(c.full));
        const VictoryPayout paid = ledger_.endBattle({true, 0, nullptr, c.code, c.wall, c.full});
        EXPECT_EQ(paid.stars, c.stars);
        EXPECT_EQ(paid.bestStars, c.best);
        EXPECT_EQ(stars.best((c.code - 1) / 10, (c.code - 1) % 10 + 1), c.kept);
    }
    EXPECT_EQ(stars.best(1, 3), 0) << "a level never won has none";
    EXPECT_EQ(ledger_.endBattle({false, 3, nullptr, 13, 150, 150}).stars, 0) << "nor does a defeat earn any";
    EXPECT_EQ(stars.best(1, 3), 0);

    // A stored value out of range reads as the nearest it can be, with a line saying so.
    h_.game().settings().setIntegerForKey(LevelStars::key(4, 9), 7);
    EXPECT_EQ(stars.best(4, 9), 3);
    EXPECT_TRUE(h_.log().contains("LevelStars: level_4_9_stars held 7; read as 3"));
}

TEST_F(LedgerTest, TheEndCountsTheKillsAndCompletesTheLevelOnlyWhenWon) {
    levels::Level* first = levelAt(1, 1);
    first->start();
    const VictoryPayout lost = ledger_.endBattle({false, 7, first, 11, 80});
    EXPECT_EQ(lost.coins, 0);
    EXPECT_EQ(lost.gold, 0);
    EXPECT_EQ(balance(currency::kCoins), 0);
    EXPECT_FALSE(first->isCompleted());
    EXPECT_EQ(first->getState(), levels::Level::State::Ended);

    first->start();
    ledger_.endBattle({true, 5, first, 11, 80});
    EXPECT_TRUE(first->isCompleted());
    EXPECT_EQ(h_.game().store().getCount(StoreEngine::kTotalKills), 12);
}

TEST_F(LedgerTest, APurchasePaysGrantsAndRaisesTogetherOrNotAtAll) {
    h_.game().store().giveItem(currency::kCoins, 5000);
    EXPECT_EQ(ledger_.buyUpgrade(UpgradeLadder::kArrow), Ledger::Purchase::Bought);
    EXPECT_EQ(balance(currency::kCoins), 1000);
    EXPECT_EQ(balance("Arrow_2"), 1);
    EXPECT_EQ(h_.game().upgrades().getUpgradeIndex("arrow"), 20);

    EXPECT_FALSE(ledger_.canAfford(UpgradeLadder::kArrow));
    EXPECT_EQ(ledger_.buyUpgrade(UpgradeLadder::kArrow), Ledger::Purchase::Refused);
    EXPECT_EQ(balance(currency::kCoins), 1000);
    EXPECT_EQ(balance("Arrow_3"), 0);
    EXPECT_EQ(h_.game().upgrades().getUpgradeIndex("arrow"), 20);

    // At the top there is nothing to buy, whatever the purse holds.
    h_.game().store().giveItem(currency::kCoins, 100000);
    for (int i = 0; i < 6; ++i) h_.game().upgrades().upgrade("arrow");
    EXPECT_FALSE(ledger_.canAfford(UpgradeLadder::kArrow));
    EXPECT_EQ(ledger_.buyUpgrade(UpgradeLadder::kArrow), Ledger::Purchase::AtTheTop);
    EXPECT_EQ(balance(currency::kCoins), 101000);
}

TEST_F(LedgerTest, TheRestartClearsEveryLevelAndNotesTheEndOfTheCampaignAsShown) {
    h_.game().levels().makePresent(3, 4);
    ledger_.restartCampaign();
    for (int w = 1; w <= 4; ++w)
        for (int l = 1; l <= 10; ++l) ASSERT_FALSE(levelAt(w, l)->isCompleted()) << w << "-" << l;
    EXPECT_TRUE(h_.game().store().getDecision(StoreEngine::worldCompletedShown(5)));
}

TEST_F(LedgerTest, AConquestIsNotedAndUnlocksTheKingdomBeatenAndAtHalfwayTheExtra) {
    struct Case {
        int world;
        const std::string& (GameConfig::*beaten)() const;
        bool extra;
    } cases[] = {
        {2, &GameConfig::nriDefeatedAchievementId, false},
        {3, &GameConfig::beninDefeatedAchievementId, true},
        {4, &GameConfig::sokotoDefeatedAchievementId, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        const bool extraBefore = unlocked(config().beninExtraAchievementId());
        ledger_.celebrateConquest(c.world);
        EXPECT_TRUE(h_.game().store().getDecision(StoreEngine::worldCompletedShown(c.world)));
        EXPECT_TRUE(unlocked((config().*c.beaten)()));
        EXPECT_EQ(unlocked(config().beninExtraAchievementId()), extraBefore || c.extra);
    }
    for (int world : {0, 1, 5}) {
        ledger_.celebrateConquest(world);
        EXPECT_FALSE(h_.game().store().getDecision(StoreEngine::worldCompletedShown(world))) << world;
    }
}

namespace {
// What the main file alone holds, as a power cut would leave it if the journal were lost.
std::string inMainFile(const char* sql) {
    const std::string uri = "file:" + engine::Database::getInstance().path() + "?immutable=1";
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
            sqlite3_column_text(s, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}
}  // namespace

// A battle's end and every event outside a battle are folded into the main file and synced before
// the game goes on, so a power cut costs at most the battle in progress; a kill is committed (the
// journal has it) but waits for the battle's end to reach the file.
TEST_F(LedgerTest, ABattlesEndAndEveryEventOutsideABattleReachTheMainFileAtOnce) {
    const char* coins = "SELECT ifnull((SELECT balance FROM store_balances WHERE item_id = 'coins'), 0)";
    ledger_.bookKill(4);
    EXPECT_EQ(balance(currency::kCoins), 8);
    EXPECT_NE(inMainFile(coins), "8") << "a kill's booking does not wait for the disk";

    levels::Level* first = levelAt(1, 1);
    first->start();
    ledger_.endBattle({true, 1, first, 11, 0});
    EXPECT_EQ(inMainFile(coins), "283");
    EXPECT_EQ(inMainFile("SELECT completed FROM level_completion WHERE world_id = 'worldA_ID_level1'"), "1");

    h_.game().store().giveItem(currency::kCoins, 4000);
    ASSERT_EQ(ledger_.buyUpgrade(UpgradeLadder::kArrow), Ledger::Purchase::Bought);
    EXPECT_EQ(inMainFile("SELECT balance FROM store_balances WHERE item_id = 'Arrow_2'"), "1");

    ledger_.celebrateConquest(2);
    EXPECT_EQ(inMainFile("SELECT value FROM settings WHERE key = 'world_2_completed_shown'"), "1");

    ledger_.restartCampaign();
    EXPECT_EQ(inMainFile("SELECT count(*) FROM level_completion WHERE completed = 1"), "0");
}
