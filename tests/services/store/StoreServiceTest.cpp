/*
 * Drives the store service against a database file in a temporary folder and checks balances,
 * error codes, stored state and the balance-changed event. The fixture opens the file, builds a
 * service on it and loads the small test catalogue; its tests then act through the service and
 * read the balances back from it. Events travel through the dispatcher of the shared Director, so
 * a listener has to be removed before the objects it captured go away. The last two tests do
 * without the fixture: one never loads a catalogue, the other needs no database.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "TestCatalogue.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"
#include "engine/testing/TempFolder.h"
#include "services/store/StoreService.h"

using engine::TempFolder;

using store::StoreError;
using store::StoreService;

namespace {

// Every balance-changed event sent while the fixture lives, with its payload copied.
struct EventLog {
    EventLog() {
        // The callback holds this object's address, so an EventLog must stay where it was built: a
        // copy would not be the one that receives events.
        listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            StoreService::EVENT_CURRENCY_BALANCE_CHANGED, [this](engine::EventCustom* e) {
                auto* change = static_cast<StoreService::BalanceChange*>(e->getUserData());
                // An event without a payload is still recorded, as a default entry, so that counts
                // of events stay right.
                events.push_back(change ? *change : StoreService::BalanceChange{});
            });
    }
    // Without the removal, the next currency change would write into a destroyed vector.
    ~EventLog() { engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener); }
    engine::EventListenerCustom* listener;
    std::vector<StoreService::BalanceChange> events;
};

class Store : public ::testing::Test {
protected:
    void SetUp() override { reopen(); }
    // No frame loop here to drain what create() handed to the pool.
    void TearDown() override { engine::AutoreleasePool::getInstance().clear(); }

    // Starts the store afresh on the same file. The service goes first because it was built on the
    // database; the assignment then destroys the old database before the file is opened again, so
    // what the new service reads can only come from storage.
    void reopen() {
        service_.reset();
        db_ = std::make_unique<engine::Database>();
        ASSERT_TRUE(db_->open(dir_.file("save.db")));
        service_ = std::make_unique<StoreService>(*db_);
        service_->initialize();
        service_->initialize(TestCatalogue::create());
    }
    int balance(const char* id) { return service_->getItemBalance(id); }
    // A fatal assertion returns from this helper only, so after a failed gift the calling test is
    // marked failed but runs on.
    void give(const char* id, int n) {
        StoreError e;
        service_->giveItem(id, n, &e);
        ASSERT_FALSE(e) << e.message;
    }

    // Members are destroyed in reverse order: the service, then its database, then the folder with
    // the file. Keep them in this order.
    TempFolder dir_;
    std::unique_ptr<engine::Database> db_;
    std::unique_ptr<StoreService> service_;
};

}  // namespace

TEST_F(Store, EveryCatalogueItemStartsAtZeroAndUnknownIdsReadZeroWithAnError) {
    for (const char* id : {"coins", "gold", "sword", "shield", "charm", "orphan"}) {
        StoreError e;
        EXPECT_EQ(service_->getItemBalance(id, &e), 0) << id;
        EXPECT_FALSE(e) << id;
    }
    StoreError e;
    EXPECT_EQ(service_->getItemBalance("Gun", &e), 0);  // a category's id names no item
    EXPECT_EQ(e.code, StoreError::Code::ItemNotFound);
}

TEST_F(Store, BuyingWithExactlyEnoughTakesThePriceAndAddsTheGood) {
    give("coins", 100);
    StoreError e;
    service_->buyItem("sword", &e);
    EXPECT_FALSE(e) << e.message;
    EXPECT_EQ(balance("coins"), 0);
    EXPECT_EQ(balance("sword"), 1);
}

TEST_F(Store, BuyingOneShortChangesNothing) {
    give("coins", 99);
    // Starting from two swords rather than none tells an untouched balance from one reset to zero.
    give("sword", 2);
    StoreError e;
    service_->buyItem("sword", &e);
    EXPECT_EQ(e.code, StoreError::Code::InsufficientFunds);
    EXPECT_EQ(e.message, "not enough coins to buy sword: 99 of 100");
    EXPECT_EQ(balance("coins"), 99);
    EXPECT_EQ(balance("sword"), 2);
}

TEST_F(Store, WhatCannotBeBoughtIsRefused) {
    // Both currencies are plentiful, so no refusal below can come from a lack of money.
    give("coins", 1000);
    give("gold", 1000);
    struct Case {
        const char* id;
        StoreError::Code code;
    };
    // "coins" is a currency and not a good, "orphan" is a good priced in a currency the catalogue
    // does not list, and "nothing" is not in the catalogue at all.
    for (Case c :
         {Case{"coins", StoreError::Code::NotPurchasable}, Case{"orphan", StoreError::Code::NotPurchasable},
          Case{"nothing", StoreError::Code::ItemNotFound}}) {
        StoreError e;
        service_->buyItem(c.id, &e);
        EXPECT_EQ(e.code, c.code) << c.id;
    }
    EXPECT_EQ(balance("coins"), 1000);
    EXPECT_EQ(balance("gold"), 1000);
    EXPECT_EQ(balance("orphan"), 0);
}

TEST_F(Store, GiveAndTakeKeepBalancesWithinZeroAndIntMax) {
    give("gold", 5);
    StoreError e;
    service_->takeItem("gold", 3, &e);
    EXPECT_FALSE(e);
    EXPECT_EQ(balance("gold"), 2);

    struct Case {
        const char* what;
        bool give;
        int amount;
        StoreError::Code code;
    };
    // Each case starts from a balance of 2 and must leave it there. The last would reach 2 +
    // (INT_MAX - 1), one more than an int can hold.
    const Case cases[] = {
        {"take more than held", false, 3, StoreError::Code::InsufficientFunds},
        {"take a negative amount", false, -1, StoreError::Code::InvalidAmount},
        {"give a negative amount", true, -1, StoreError::Code::InvalidAmount},
        {"give past INT_MAX", true, INT_MAX - 1, StoreError::Code::InvalidAmount},
    };
    for (const Case& c : cases) {
        StoreError err;
        if (c.give)
            service_->giveItem("gold", c.amount, &err);
        else
            service_->takeItem("gold", c.amount, &err);
        EXPECT_EQ(err.code, c.code) << c.what;
        EXPECT_EQ(balance("gold"), 2) << c.what;
    }
    // 2 + (INT_MAX - 2) lands exactly on INT_MAX: the limit itself is still allowed.
    give("gold", INT_MAX - 2);
    EXPECT_EQ(balance("gold"), INT_MAX);
}

TEST_F(Store, BalancesSurviveAReopen) {
    give("coins", 250);
    service_->buyItem("sword");
    give("gold", 7);
    reopen();
    // 250 coins less 100 for the sword.
    EXPECT_EQ(balance("coins"), 150);
    EXPECT_EQ(balance("sword"), 1);
    EXPECT_EQ(balance("gold"), 7);
}

TEST_F(Store, APurchaseWhoseSecondHalfFailsLeavesTheFirstUndone) {
    give("coins", 500);
    // The database refuses any change of the sword's row: the coins must stay where they were.
    ASSERT_TRUE(engine::Statement(*db_,
                                  "CREATE TRIGGER refuse_sword BEFORE UPDATE ON store_balances "
                                  "WHEN NEW.item_id = 'sword' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .run());
    // Listening starts after the gift of 500, so an event recorded here could only come from the
    // failed purchase.
    EventLog events;
    engine::LogCapture logs;
    StoreError e;
    service_->buyItem("sword", &e);
    EXPECT_EQ(e.code, StoreError::Code::StorageFailed);
    EXPECT_EQ(balance("coins"), 500);
    EXPECT_EQ(balance("sword"), 0);
    EXPECT_TRUE(events.events.empty());
    // A transaction left open here would also take in the purchase that follows.
    EXPECT_EQ(db_->transactionDepth(), 0);
    // The store stays usable afterwards.
    service_->buyItem("shield", &e);
    // The shield costs 37 and its row does not match the trigger: 500 - 37 = 463.
    EXPECT_EQ(balance("coins"), 463);
}

TEST_F(Store, EveryChangeOfACurrencySendsTheBalanceChangedEvent) {
    EventLog log;
    give("coins", 120);
    give("sword", 1);  // a good: no event
    service_->takeItem("coins", 10);
    service_->buyItem("sword");
    service_->buyItem("sword");     // 10 coins left: fails, no event
    service_->giveItem("gold", 0);  // no change, no event
    service_->takeItem("gold", 1);  // refused, no event

    // Fatal on a mismatch, because the lines below index the first three entries. The coins go 0,
    // 120, 110, 10, and each event carries the balance after the change with its signed delta; the
    // purchase sends one for its price and none for the sword.
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[0].itemId, "coins");
    EXPECT_EQ(log.events[0].balance, 120);
    EXPECT_EQ(log.events[0].delta, 120);
    EXPECT_EQ(log.events[1].balance, 110);
    EXPECT_EQ(log.events[1].delta, -10);
    EXPECT_EQ(log.events[2].balance, 10);
    EXPECT_EQ(log.events[2].delta, -100);
}

TEST_F(Store, AListenerSeesTheNewBalanceAlreadyStored) {
    // No balance is negative, so -1 left at the end would mean that the listener was never called.
    int seen = -1;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* l = dispatcher->addCustomEventListener(StoreService::EVENT_CURRENCY_BALANCE_CHANGED,
                                                 [&](engine::EventCustom*) { seen = balance("coins"); });
    give("coins", 40);
    // The callback refers to locals of this test and must be gone before they are.
    dispatcher->removeEventListener(l);
    EXPECT_EQ(seen, 40);
}

// Neither form of initialize() is called, so the service knows no items.
TEST(StoreWithoutCatalogue, AnswersNotInitialisedAndChangesNothing) {
    TempFolder dir;
    engine::Database db;
    ASSERT_TRUE(db.open(dir.file("save.db")));
    StoreService service(db);
    StoreError e;
    service.giveItem("coins", 5, &e);
    EXPECT_EQ(e.code, StoreError::Code::NotInitialized);
    EXPECT_EQ(service.getItemBalance("coins"), 0);
    // Counts the rows in the table itself, since a balance of 0 would not show whether the refused
    // gift had stored something.
    engine::Statement rows(db, "SELECT count(*) FROM store_balances");
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.columnInt(0), 0);
    // The fixture's TearDown does not run for this test, so it drains the pool itself.
    engine::AutoreleasePool::getInstance().clear();
}

TEST(StoreLog, LogExceptionWritesTheTagAndTheError) {
    engine::LogCapture logs;
    StoreError e;
    e.set(StoreError::Code::InsufficientFunds, "not enough coins to buy sword: 99 of 100");
    StoreService::logException("StoreScene::getItemBalance", e);
    EXPECT_TRUE(logs.contains("StoreScene::getItemBalance: not enough coins to buy sword: 99 of 100"));
}
