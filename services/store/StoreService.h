#pragma once

#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "services/store/StoreCatalogue.h"
#include "services/store/StoreError.h"

namespace engine {
class Database;
}

namespace store {

// The game's virtual economy: balances of every currency and good, kept in the game's database
// ("store_balances") across launches, and purchases paid in the game's own currencies.
//
// Every call reports failure through its error out-parameter (may be null) and then has changed
// nothing. Each change is one transaction; a purchase takes the price and adds the good together
// or not at all.
class StoreService {
public:
    // Sent through the engine's event dispatcher after every change of a currency's balance; the
    // user data points at a BalanceChange that lives for the dispatch.
    static constexpr const char* EVENT_CURRENCY_BALANCE_CHANGED = "store.currency_balance_changed";
    struct BalanceChange {
        std::string itemId;
        int balance = 0;
        int delta = 0;
    };

    // The store kept in `db`; declares its table there.
    explicit StoreService(engine::Database& db);
    StoreService(const StoreService&) = delete;
    StoreService& operator=(const StoreService&) = delete;

    // The core: storage. Once, at start-up, before everything else.
    void initialize();
    // The catalogue: afterwards every item exists with its stored balance (0 when new).
    void initialize(StoreCatalogue* catalogue, StoreError* error = nullptr);
    bool isInitialized() const { return catalogue_ != nullptr; }
    StoreCatalogue* getCatalogue() const { return catalogue_.get(); }

    // 0, with an error, for an id outside the catalogue.
    int getItemBalance(const std::string& itemId, StoreError* error = nullptr);
    // Pays the good's price from its currency and adds one good, when the balance covers it.
    void buyItem(const std::string& itemId, StoreError* error = nullptr);
    void giveItem(const std::string& itemId, int amount, StoreError* error = nullptr);
    // Never below zero: taking more than is held is refused.
    void takeItem(const std::string& itemId, int amount, StoreError* error = nullptr);

    // One line: "<tag>: <what went wrong>".
    static void logException(const std::string& tag, const StoreError& error);

    static constexpr const char* kTableName = "store_balances";

private:
    struct Item {
        bool currency = false;
        std::string priceCurrency;  // goods only; empty when unbuyable
        int priceAmount = 0;
    };

    const Item* find(const std::string& itemId, StoreError* error) const;
    bool readBalance(const std::string& itemId, long long& balance, StoreError* error);
    // Adds `delta` to the balance in the save itself (balance = balance + delta), from the value it
    // holds read as readBalance() reads it; the caller has checked the sum inside the same unit.
    bool addToBalance(const std::string& itemId, long long delta, StoreError* error);
    void change(const std::string& itemId, long long delta, StoreError* error);
    void notifyCurrency(const std::string& itemId, int balance, int delta);

    engine::Database& db_;
    bool coreReady_ = false;
    engine::RefPtr<StoreCatalogue> catalogue_;
    std::map<std::string, Item> items_;
};

}  // namespace store
