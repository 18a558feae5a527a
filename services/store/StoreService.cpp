/*
 * Keeps the player's balances of currencies and goods in a database table and sells goods for
 * currency. The catalogue given to initialize() becomes items_, an in-memory index of what exists
 * and what it costs, while balances are read from the database on each call. Gifts and takings go
 * through change(), purchases through buyItem(); both check the amounts and write inside a
 * transaction, and only after the commit tell listeners about a changed currency. Failures are
 * handed back through the optional StoreError.
 */
#include "services/store/StoreService.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>

#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"
#include "engine/storage/Transaction.h"

namespace store {
namespace {
constexpr const char* kColumns = "(item_id TEXT PRIMARY KEY NOT NULL, balance INTEGER NOT NULL)";

// Callers may pass null when the reason does not matter to them. Success never clears the error,
// so a StoreError used for several calls keeps an earlier failure.
void report(StoreError* error, StoreError::Code code, std::string message) {
    if (error) error->set(code, std::move(message));
}
}  // namespace

StoreService::StoreService(engine::Database& db) : db_(db) {
    db_.ensureTable(kTableName, kColumns);
}

void StoreService::initialize() {
    db_.ensureTable(kTableName, kColumns);
    coreReady_ = true;
}

void StoreService::initialize(StoreCatalogue* catalogue, StoreError* error) {
    if (!coreReady_) {
        engine::log("store: the store core is not initialised; initialising it now");
        initialize();
    }
    // Returning here leaves an earlier catalogue and its items in force.
    if (!catalogue) {
        report(error, StoreError::Code::NotInitialized, "no catalogue given");
        return;
    }

    // Built aside and moved into items_ only at the end, so find() never meets a half-filled
    // index.
    std::map<std::string, Item> items;
    auto add = [&](const std::string& id, Item item) {
        if (id.empty() || !items.emplace(id, std::move(item)).second)
            engine::log("store: catalogue item id \"%s\" is empty or used twice; keeping the first",
                        id.c_str());
    };
    // Currencies go in before goods, so an id used by both stays the currency.
    for (VirtualCurrency* c : catalogue->getCurrencies()) add(c->getItemId(), Item{true, {}, 0});
    for (SingleUseGood* g : catalogue->getGoods()) {
        Item item;
        Price* price = g->getPrice();
        // A missing or negative price leaves the good without a currency, which the check below
        // turns into "cannot be bought". A price of 0 is valid and makes the good free.
        if (price && price->getAmount() >= 0) {
            item.priceCurrency = price->getCurrencyItemId();
            item.priceAmount = price->getAmount();
        }
        add(g->getItemId(), item);
    }
    // A price must name a currency of the same catalogue; such a good can never be bought.
    for (auto& [id, item] : items) {
        if (item.currency) continue;
        auto it = items.find(item.priceCurrency);
        if (it == items.end() || !it->second.currency) {
            engine::log("store: good %s has no price in a known currency; it cannot be bought", id.c_str());
            // The cleared currency is the mark buyItem() tests. The good stays in items_, so it
            // can still be given, taken and counted.
            item.priceCurrency.clear();
        }
    }

    {
        engine::Transaction t(db_);
        bool stored = t.ok();
        // OR IGNORE leaves the balances of earlier launches alone; only ids new to the table start
        // at 0.
        engine::Statement s(db_, "INSERT OR IGNORE INTO store_balances (item_id, balance) VALUES (?1, 0)");
        for (const auto& [id, item] : items) {
            if (!stored) break;
            s.bindText(1, id);
            stored = s.run();
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            s.reset();
        }
        if (!stored || !t.commit()) {
            // The balances read as 0 and are written on their first change; nothing is lost.
            engine::log("store: cannot record the catalogue's items");
        }
    }
    items_ = std::move(items);
    catalogue_ = catalogue;
}

// The pointer leads into items_ and holds until initialize() replaces the map.
const StoreService::Item* StoreService::find(const std::string& itemId, StoreError* error) const {
    if (!catalogue_) {
        report(error, StoreError::Code::NotInitialized, "the store has no catalogue yet");
        return nullptr;
    }
    auto it = items_.find(itemId);
    if (it == items_.end()) {
        report(error, StoreError::Code::ItemNotFound, "no item with the id \"" + itemId + "\"");
        return nullptr;
    }
    return &it->second;
}

bool StoreService::readBalance(const std::string& itemId, long long& balance, StoreError* error) {
    engine::Statement s(db_, "SELECT balance FROM store_balances WHERE item_id = ?1");
    s.bindText(1, itemId);
    const bool found = s.step();
    // step() is false both for a missing row and for a failed read; ok() tells them apart. A
    // missing row is a balance of 0, a failed read is an error.
    if (!s.ok()) {
        balance = 0;
        report(error, StoreError::Code::StorageFailed, "cannot read the balance of " + itemId);
        return false;
    }
    balance = found ? s.columnInt64(0) : 0;
    // The file may hold anything: a balance is a whole number from 0 to INT_MAX.
    if (found && s.columnType(0) != SQLITE_INTEGER) {
        // A fraction reads as its whole part; text, a blob or nothing as 0.
        if (s.columnType(0) != SQLITE_FLOAT) balance = 0;
        engine::log("store: the balance of %s is not a whole number (\"%s\"); reading %lld", itemId.c_str(),
                    s.columnText(0).c_str(), std::clamp<long long>(balance, 0, INT_MAX));
    }
    if (balance < 0 || balance > INT_MAX) {
        // For example, -5 becomes 0 and 3000000000 becomes 2147483647. Only the value handed back
        // is corrected; the row stays as it is until its next change.
        const long long clamped = std::clamp<long long>(balance, 0, INT_MAX);
        engine::log("store: the balance of %s reads %lld, out of range; using %lld", itemId.c_str(), balance,
                    clamped);
        balance = clamped;
    }
    return true;
}

// The sum itself is not limited here, so callers must first check it against the balance from
// readBalance(). Both sides have to correct a bad row alike: a stored 5000000000 with a delta of
// -10 is read as 2147483647, and both arrive at 2147483637.
bool StoreService::addToBalance(const std::string& itemId, long long delta, StoreError* error) {
    // An upsert, so a row lost with a damaged file comes back with its first change. The stored
    // value counts as readBalance() reads it: a fraction by its whole part, text as 0, clamped.
    engine::Statement s(db_,
                        "INSERT INTO store_balances (item_id, balance) VALUES (?1, ?2) "
                        "ON CONFLICT (item_id) DO UPDATE SET balance = max(0, min(2147483647, "
                        "CASE typeof(balance) WHEN 'integer' THEN balance "
                        "WHEN 'real' THEN CAST(balance AS INTEGER) ELSE 0 END)) + excluded.balance");
    s.bindText(1, itemId);
    s.bindInt64(2, delta);
    if (!s.run()) {
        report(error, StoreError::Code::StorageFailed, "cannot store the balance of " + itemId);
        return false;
    }
    return true;
}

// 0 is also the answer for an unknown item or a failed read; only `error` tells these from an
// empty balance.
int StoreService::getItemBalance(const std::string& itemId, StoreError* error) {
    if (!find(itemId, error)) return 0;
    long long balance = 0;
    if (!readBalance(itemId, balance, error)) return 0;
    return static_cast<int>(balance);
}

// All or nothing: taking 5 from a balance of 3 gives -2, so it is refused and the 3 remain. A
// delta of 0 still writes, which creates a missing row or tidies a damaged one, but sends no
// event.
void StoreService::change(const std::string& itemId, long long delta, StoreError* error) {
    const Item* item = find(itemId, error);
    if (!item) return;
    long long balance = 0;
    {
        // A read and one write: inside a caller's transaction (a kill's booking) it needs no
        // savepoint of its own.
        engine::Transaction t(db_, engine::Transaction::Nesting::Join);
        if (!t.ok()) {
            report(error, StoreError::Code::StorageFailed, "cannot begin a change of " + itemId);
            return;
        }
        if (!readBalance(itemId, balance, error)) return;
        // In long long, since a balance near INT_MAX plus a large gift would overflow an int
        // before the range check could see it.
        long long next = balance + delta;
        if (next < 0) {
            report(error, StoreError::Code::InsufficientFunds,
                   "cannot take " + std::to_string(-delta) + " " + itemId + " from a balance of " +
                       std::to_string(balance));
            return;
        }
        if (next > INT_MAX) {
            report(error, StoreError::Code::InvalidAmount,
                   "a balance of " + itemId + " above " + std::to_string(INT_MAX) + " cannot be kept");
            return;
        }
        if (!addToBalance(itemId, delta, error)) return;
        if (!t.commit()) {
            report(error, StoreError::Code::StorageFailed, "cannot commit a change of " + itemId);
            return;
        }
        balance = next;
    }
    // The casts lose nothing: the new balance was checked above, and giveItem() and takeItem()
    // keep delta within an int's range. Goods change without an event.
    if (item->currency && delta != 0)
        notifyCurrency(itemId, static_cast<int>(balance), static_cast<int>(delta));
}

void StoreService::giveItem(const std::string& itemId, int amount, StoreError* error) {
    if (amount < 0) {
        report(error, StoreError::Code::InvalidAmount, "cannot give a negative amount of " + itemId);
        return;
    }
    change(itemId, amount, error);
}

void StoreService::takeItem(const std::string& itemId, int amount, StoreError* error) {
    if (amount < 0) {
        report(error, StoreError::Code::InvalidAmount, "cannot take a negative amount of " + itemId);
        return;
    }
    change(itemId, -static_cast<long long>(amount), error);
}

void StoreService::buyItem(const std::string& itemId, StoreError* error) {
    const Item* good = find(itemId, error);
    if (!good) return;
    // Currencies are never for sale; they come and go through giveItem() and takeItem().
    if (good->currency || good->priceCurrency.empty()) {
        report(error, StoreError::Code::NotPurchasable, itemId + " cannot be bought");
        return;
    }
    const std::string& currency = good->priceCurrency;
    const long long price = good->priceAmount;
    long long funds = 0;
    {
        engine::Transaction t(db_);
        if (!t.ok()) {
            report(error, StoreError::Code::StorageFailed, "cannot begin the purchase of " + itemId);
            return;
        }
        long long owned = 0;
        // Both balances are read before anything is written, so each refusal below happens with
        // both rows untouched.
        if (!readBalance(currency, funds, error) || !readBalance(itemId, owned, error)) return;
        if (funds < price) {
            report(error, StoreError::Code::InsufficientFunds,
                   "not enough " + currency + " to buy " + itemId + ": " + std::to_string(funds) + " of " +
                       std::to_string(price));
            return;
        }
        // Checked before the write because addToBalance() would store one more than INT_MAX.
        if (owned >= INT_MAX) {
            report(error, StoreError::Code::InvalidAmount, "no more " + itemId + " can be held");
            return;
        }
        // Both rows change inside one transaction: a crash between them leaves neither changed.
        if (!addToBalance(currency, -price, error) || !addToBalance(itemId, 1, error)) return;
        if (!t.commit()) {
            report(error, StoreError::Code::StorageFailed, "cannot commit the purchase of " + itemId);
            return;
        }
        funds -= price;
    }
    // With 120 coins and a price of 50, listeners get a balance of 70 and a change of -50. It is
    // sent after the block closes, so a listener that calls back into the store is outside this
    // purchase's own Transaction. A free good moves no currency and sends nothing.
    if (price != 0) notifyCurrency(currency, static_cast<int>(funds), static_cast<int>(-price));
}

void StoreService::logException(const std::string& tag, const StoreError& error) {
    engine::log("%s: %s", tag.c_str(), error.message.empty() ? "unknown store error" : error.message.c_str());
}

void StoreService::notifyCurrency(const std::string& itemId, int balance, int delta) {
    // The event carries a pointer to this local, so a listener must copy what it wants to keep.
    BalanceChange change{itemId, balance, delta};
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_CURRENCY_BALANCE_CHANGED,
                                                                               &change);
}

}  // namespace store
