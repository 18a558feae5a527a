#include "engine/storage/Transaction.h"

#include <array>
#include <cstdio>

#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"

namespace engine {
namespace {

bool runSql(Database& db, const char* sql) {
    Statement s(db, sql);
    return s.run();
}

// The savepoint statements of the usual depths, made at compile time: static text is found again
// in the connection's kept statements, and nothing is built per transaction.
constexpr int kNamedDepths = 16;
constexpr std::size_t kSqlSize = 32;
struct SavepointSql {
    char begin[kSqlSize] = {};
    char release[kSqlSize] = {};
    char rollbackTo[kSqlSize] = {};
};

constexpr void compose(char* out, const char* verb, int depth) {
    std::size_t n = 0;
    for (const char* c = verb; *c; ++c) out[n++] = *c;
    for (const char* c = " engine_sp"; *c; ++c) out[n++] = *c;
    char digits[12] = {};
    int d = 0;
    do {
        digits[d++] = static_cast<char>('0' + depth % 10);
        depth /= 10;
    } while (depth > 0);
    while (d > 0) out[n++] = digits[--d];
    out[n] = '\0';
}

constexpr std::array<SavepointSql, kNamedDepths> kSavepoints = [] {
    std::array<SavepointSql, kNamedDepths> all{};
    for (int depth = 0; depth < kNamedDepths; ++depth) {
        compose(all[static_cast<std::size_t>(depth)].begin, "SAVEPOINT", depth);
        compose(all[static_cast<std::size_t>(depth)].release, "RELEASE", depth);
        compose(all[static_cast<std::size_t>(depth)].rollbackTo, "ROLLBACK TO", depth);
    }
    return all;
}();

enum class Step { Begin, Release, RollbackTo };

// Runs one savepoint statement of the given depth ("SAVEPOINT engine_sp<depth>", ...).
bool runSavepoint(Database& db, Step step, int depth) {
    if (depth >= 0 && depth < kNamedDepths) {
        const SavepointSql& sql = kSavepoints[static_cast<std::size_t>(depth)];
        return runSql(db, step == Step::Begin     ? sql.begin
                          : step == Step::Release ? sql.release
                                                  : sql.rollbackTo);
    }
    const char* verb = step == Step::Begin ? "SAVEPOINT" : step == Step::Release ? "RELEASE" : "ROLLBACK TO";
    char sql[kSqlSize];
    std::snprintf(sql, sizeof sql, "%s engine_sp%d", verb, depth);
    return runSql(db, sql);
}

}  // namespace

Transaction::Transaction(Database& db) : db_(db) {
    depth_ = db_.transactionDepth_;
    if (depth_ == 0) {
        db_.recoverIfDamaged();
        db_.beginUnit();
    }
    // IMMEDIATE takes the write lock up front, so a transaction never fails half-way for want of it.
    bool begun = depth_ == 0 ? runSql(db_, "BEGIN IMMEDIATE") : runSavepoint(db_, Step::Begin, depth_);
    if (begun) {
        active_ = true;
        ++db_.transactionDepth_;
    } else if (depth_ == 0) {
        db_.endUnit();
    }
}

Transaction::~Transaction() {
    if (active_) rollback();
}

bool Transaction::commit() {
    if (!active_) return false;
    bool done = depth_ == 0 ? runSql(db_, "COMMIT") : runSavepoint(db_, Step::Release, depth_);
    if (!done) {
        rollback();
        return false;
    }
    active_ = false;
    if (db_.transactionDepth_ > 0) --db_.transactionDepth_;
    if (depth_ == 0) {
        db_.endUnit();
        db_.afterUnit();
    }
    return true;
}

void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    // What made the unit fail is what callers ask about, not a complaint of the undo after it.
    const int cause = db_.lastFailure_;
    // Undo while still counted as inside, so nothing swaps the connection in between.
    if (depth_ == 0) {
        runSql(db_, "ROLLBACK");
    } else {
        runSavepoint(db_, Step::RollbackTo, depth_);
        runSavepoint(db_, Step::Release, depth_);
    }
    db_.lastFailure_ = cause;
    if (db_.transactionDepth_ > 0) --db_.transactionDepth_;
    if (depth_ == 0) db_.endUnit();
}

}  // namespace engine
