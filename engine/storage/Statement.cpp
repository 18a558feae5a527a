#include "engine/storage/Statement.h"

#include <sqlite3.h>

#include "engine/base/Log.h"
#include "engine/storage/Database.h"

namespace engine {

Statement::Statement(Database& db, const char* sql) : db_(db) {
    if (!sql) sql = "";
    if (db_.transactionDepth() == 0) db_.recoverIfDamaged();
    sqlite3* handle = db_.handle();
    if (!handle) {
        failed_ = true;
        error_ = "no database";
        return;
    }
    int rc = db_.acquireStatement(sql, &stmt_, &slot_);
    if (rc != SQLITE_OK) fail(rc, "prepare", sql);
}

Statement::~Statement() {
    db_.releaseStatement(stmt_, slot_);
}

void Statement::fail(int resultCode, const char* what, const char* sql) {
    failed_ = true;
    hasRow_ = false;
    sqlite3* handle = stmt_ ? sqlite3_db_handle(stmt_) : db_.handle();
    error_ = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(resultCode);
    db_.noteResult(resultCode);
    if (stmt_) sql = sqlite3_sql(stmt_);
    if (!db_.isOpening()) log("storage: %s failed (%s): %s", what, error_.c_str(), sql ? sql : "");
}

Statement& Statement::bindInt(int index, int value) {
    return bindInt64(index, value);
}

Statement& Statement::bindInt64(int index, std::int64_t value) {
    if (ok()) {
        int rc = sqlite3_bind_int64(stmt_, index, value);
        if (rc != SQLITE_OK) fail(rc, "bind");
    }
    return *this;
}

Statement& Statement::bindDouble(int index, double value) {
    if (ok()) {
        int rc = sqlite3_bind_double(stmt_, index, value);
        if (rc != SQLITE_OK) fail(rc, "bind");
    }
    return *this;
}

Statement& Statement::bindText(int index, std::string_view value) {
    if (ok()) {
        int rc =
            sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) fail(rc, "bind");
    }
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (ok()) {
        int rc = sqlite3_bind_null(stmt_, index);
        if (rc != SQLITE_OK) fail(rc, "bind");
    }
    return *this;
}

bool Statement::step() {
    if (!ok()) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        hasRow_ = true;
        return true;
    }
    hasRow_ = false;
    if (rc != SQLITE_DONE) fail(rc, "step");
    return false;
}

bool Statement::run() {
    while (step()) {
    }
    return ok();
}

void Statement::reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    hasRow_ = false;
    failed_ = false;
    error_.clear();
}

int Statement::columnInt(int column) const {
    return hasRow() ? sqlite3_column_int(stmt_, column) : 0;
}

std::int64_t Statement::columnInt64(int column) const {
    return hasRow() ? sqlite3_column_int64(stmt_, column) : 0;
}

double Statement::columnDouble(int column) const {
    return hasRow() ? sqlite3_column_double(stmt_, column) : 0.0;
}

std::string Statement::columnText(int column) const {
    if (!hasRow()) return {};
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int bytes = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes))
                : std::string{};
}

bool Statement::columnIsNull(int column) const {
    return !hasRow() || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace engine
