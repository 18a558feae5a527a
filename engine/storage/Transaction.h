#pragma once

namespace engine {

class Database;

// A unit of change: commit() keeps it, anything else (an early return, a failed step) rolls it
// back when the object goes out of scope. Transactions nest; an inner one is a savepoint of the
// outer, so a purchase made of several changes is kept or dropped as a whole.
class Transaction {
public:
    // How one opened inside another keeps its changes apart.
    enum class Nesting {
        Savepoint,  // a savepoint of its own: its rollback undoes its changes alone
        // No savepoint, for a unit whose one change is its last statement (a statement that fails
        // changes nothing): it is part of the outer transaction, kept or dropped with the rest.
        Join,
    };

    explicit Transaction(Database& db, Nesting nesting = Nesting::Savepoint);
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
    bool joined_ = false;
};

}  // namespace engine
