#include "engine/storage/Transaction.h"

#include <string>

#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"

namespace engine {
namespace {
bool runSql(Database& db, const std::string& sql) {
    Statement s(db, sql.c_str());
    return s.run();
}
std::string savepointName(int depth) {
    return "kobar_sp" + std::to_string(depth);
}
}  // namespace

Transaction::Transaction(Database& db) : db_(db) {
    depth_ = db_.transactionDepth_;
    if (depth_ == 0) db_.recoverIfDamaged();
    // IMMEDIATE takes the write lock up front, so a transaction never fails half-way for want of it.
    bool begun =
        depth_ == 0 ? runSql(db_, "BEGIN IMMEDIATE") : runSql(db_, "SAVEPOINT " + savepointName(depth_));
    if (begun) {
        active_ = true;
        ++db_.transactionDepth_;
    }
}

Transaction::~Transaction() {
    if (active_) rollback();
}

bool Transaction::commit() {
    if (!active_) return false;
    bool done = depth_ == 0 ? runSql(db_, "COMMIT") : runSql(db_, "RELEASE " + savepointName(depth_));
    if (!done) {
        rollback();
        return false;
    }
    active_ = false;
    if (db_.transactionDepth_ > 0) --db_.transactionDepth_;
    return true;
}

void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    // Undo while still counted as inside, so nothing swaps the connection in between.
    if (depth_ == 0) {
        runSql(db_, "ROLLBACK");
    } else {
        runSql(db_, "ROLLBACK TO " + savepointName(depth_));
        runSql(db_, "RELEASE " + savepointName(depth_));
    }
    if (db_.transactionDepth_ > 0) --db_.transactionDepth_;
}

}  // namespace engine
