#pragma once

namespace engine {

class Database;

// A unit of change: commit() keeps it, anything else (an early return, a failed step) rolls it
// back when the object goes out of scope. Transactions nest; an inner one is a savepoint of the
// outer, so a purchase made of several changes is kept or dropped as a whole.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not begin; commit() then fails too.
    bool ok() const { return active_; }
    bool commit();
    void rollback();

private:
    Database& db_;
    int depth_ = 0;
    bool active_ = false;
};

}  // namespace engine
