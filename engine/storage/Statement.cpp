/*
 * Runs SQL text as a prepared statement borrowed from the Database, and can move it to another
 * connection when a step meets a passing fault. A bind goes to SQLite and also into bindings_,
 * because step() may have to prepare the text again after Database::failOver and give it the same
 * values. A failure sets failed_, after which binds and steps do nothing and column reads find no
 * row until reset(). The destructor hands the statement back and reports a write made outside a
 * transaction through afterUnit().
 */
#include "engine/storage/Statement.h"

#include <sqlite3.h>

#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/FileWatch.h"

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
    // Handed back before afterUnit(): a write left in the middle of its rows keeps its own
    // transaction open until it is reset.
    db_.releaseStatement(stmt_, slot_);
    // A change outside any transaction is a unit of its own.
    if (wrote_ && db_.transactionDepth() == 0) db_.afterUnit();
}

void Statement::fail(int resultCode, const char* what, const char* sql) {
    failed_ = true;
    hasRow_ = false;
    errorCode_ = resultCode;
    // The connection as it is: asking for a handle could open one.
    sqlite3* handle = stmt_ ? sqlite3_db_handle(stmt_) : db_.db_;
    // Some failures leave no error on the connection; the general text for the code stands in
    // then.
    error_ =
        handle && sqlite3_errcode(handle) != SQLITE_OK ? sqlite3_errmsg(handle) : sqlite3_errstr(resultCode);
    db_.noteResult(resultCode, watchSerial_);
    if (stmt_) sql = sqlite3_sql(stmt_);
    if (!db_.isOpening()) log("storage: %s failed (%s): %s", what, error_.c_str(), sql ? sql : "");
}

Statement& Statement::bindInt(int index, int value) {
    return bindInt64(index, value);
}

void Statement::keep(int index, Binding::Type type, std::int64_t i, double d, const std::string_view* text) {
    // A new value makes the next step a first one again, which is recorded and may be retried
    // elsewhere.
    stepped_ = false;
    // Index 6 goes to bindings_[5]; index 7 has no place and clears keptAll_. reset() does not set
    // it again, so step() no longer retries this statement.
    if (index < 1 || index > kKeptBindings) {
        keptAll_ = false;
        return;
    }
    Binding& b = bindings_[static_cast<std::size_t>(index - 1)];
    b.type = type;
    b.i = i;
    b.d = d;
    if (text) b.text = *text;  // a view, not a copy: a kill's booking allocates nothing
}

Statement& Statement::bindInt64(int index, std::int64_t value) {
    if (ok()) {
        // SQLite refuses a bind between a step and the next reset, so a statement is reset before
        // it gets new values.
        int rc = sqlite3_bind_int64(stmt_, index, value);
        if (rc != SQLITE_OK) fail(rc, "bind");
        keep(index, Binding::Int, value, 0, nullptr);
    }
    return *this;
}

Statement& Statement::bindDouble(int index, double value) {
    if (ok()) {
        int rc = sqlite3_bind_double(stmt_, index, value);
        if (rc != SQLITE_OK) fail(rc, "bind");
        keep(index, Binding::Double, 0, value, nullptr);
    }
    return *this;
}

Statement& Statement::bindText(int index, std::string_view value) {
    if (ok()) {
        // A view whose data pointer is null is bound as NULL, not as empty text.
        int rc =
            sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) fail(rc, "bind");
        keep(index, Binding::Text, 0, 0, &value);
    }
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (ok()) {
        int rc = sqlite3_bind_null(stmt_, index);
        if (rc != SQLITE_OK) fail(rc, "bind");
        keep(index, Binding::Null, 0, 0, nullptr);
    }
    return *this;
}

bool Statement::prepareAgain(const char* key, const std::string& text) {
    // Nothing is released here, so letGo() must have run before.
    stmt_ = nullptr;
    slot_ = -1;
    if (!db_.handle()) return false;
    // The literal the statement was found under, when it still names it; otherwise the copy.
    const char* sql = key && text == key ? key : text.c_str();
    if (db_.acquireStatement(sql, &stmt_, &slot_) != SQLITE_OK || !stmt_) return false;
    const int params = sqlite3_bind_parameter_count(stmt_);
    for (int i = 1; i <= params && i <= kKeptBindings; ++i) {
        const Binding& b = bindings_[static_cast<std::size_t>(i - 1)];
        int rc = SQLITE_OK;
        switch (b.type) {
            case Binding::Int: rc = sqlite3_bind_int64(stmt_, i, b.i); break;
            case Binding::Double: rc = sqlite3_bind_double(stmt_, i, b.d); break;
            case Binding::Text:
                rc = sqlite3_bind_text(stmt_, i, b.text.data(), static_cast<int>(b.text.size()),
                                       SQLITE_TRANSIENT);
                break;
            // A parameter that was given no value is NULL in SQLite, so neither case needs a call.
            case Binding::Null:
            case Binding::None: break;
        }
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

bool Statement::step() {
    if (!ok()) return false;
    // Only a first step may be retried: once rows have been handed out, a fresh run would give
    // them again.
    const bool first = !stepped_;
    if (first) {
        stepped_ = true;
        wrote_ = wrote_ || !sqlite3_stmt_readonly(stmt_);
        recorded_ = db_.recordStatement(*this, sqlite3_sql(stmt_));
    }
    watchSerial_ = FileWatch::serial();
    int rc = sqlite3_step(stmt_);
    // Attempts 0 and 1 may fail over and step again; a fault at attempt 2 leaves the loop for
    // fail(), so there are at most three steps.
    for (int attempt = 0;; ++attempt) {
        if (rc == SQLITE_ROW) {
            hasRow_ = true;
            return true;
        }
        hasRow_ = false;
        if (rc == SQLITE_DONE) return false;
        rc = Database::classify(rc, watchSerial_);
        if (!first || !keptAll_ || attempt >= 2 || !Database::isPassingFault(rc) || db_.isOpening()) break;
        // The file cannot take it right now: the database tries it on the file once more, then
        // moves to its copy in memory, replaying the unit so far, and this statement runs there.
        // The caller never notices.
        const std::string text = sqlite3_sql(stmt_);
        // The key, like the text and the message, is fetched before letGo() clears the slot and
        // statement it is reached through.
        const char* key = db_.keyOf(slot_);
        const std::string message = sqlite3_errmsg(sqlite3_db_handle(stmt_));
        // Let go first, so nothing of ours keeps the failed connection from closing.
        letGo();
        if (!db_.failOver(rc, recorded_, watchSerial_, attempt) || !prepareAgain(key, text)) {
            // Set by hand, not through fail(), which would take its message from whatever
            // connection is there now instead of the one that failed.
            failed_ = true;
            errorCode_ = rc;
            error_ = message;
            db_.noteResult(rc, watchSerial_);
            if (!db_.isOpening()) log("storage: step failed (%s): %s", message.c_str(), text.c_str());
            return false;
        }
        watchSerial_ = FileWatch::serial();
        rc = sqlite3_step(stmt_);
    }
    fail(rc, "step");
    return false;
}

void Statement::letGo() {
    db_.releaseStatement(stmt_, slot_);
    // Cleared so the destructor does not release the same statement twice.
    stmt_ = nullptr;
    slot_ = -1;
}

bool Statement::run() {
    // Also finishes a statement whose first rows were already read, as addToInteger() does. After
    // step() has answered false for done, SQLite would start the statement over, and a write would
    // happen twice.
    while (step()) {
    }
    return ok();
}

void Statement::reset() {
    // Without a statement the failure stays, since there is nothing to run again.
    if (!stmt_) return;
    // The result is ignored because it only repeats the error of the last step. wrote_ is kept, as
    // the destructor still needs it.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    hasRow_ = false;
    failed_ = false;
    stepped_ = false;
    errorCode_ = 0;
    error_.clear();
    for (Binding& b : bindings_) b.type = Binding::None;
}

int Statement::columnInt(int column) const {
    // SQLite keeps the low 32 bits of a larger number: 4294967297 reads as 1.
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
    // Asked after the text, so it counts the bytes of the converted form; with the length given,
    // zero bytes inside the text survive.
    int bytes = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes))
                : std::string{};
}

int Statement::columnType(int column) const {
    // Ask for the type before reading the same column in another form, as readRow() does: SQLite
    // leaves it undefined after a conversion.
    return hasRow() ? sqlite3_column_type(stmt_, column) : SQLITE_NULL;
}

bool Statement::columnIsNull(int column) const {
    return !hasRow() || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace engine
