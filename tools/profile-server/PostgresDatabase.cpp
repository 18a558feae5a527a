/*
 * Runs SQL on PostgreSQL through libpq, over pools of sessions that are lent out and taken back. A
 * Pool hands a session to one holder at a time, so the session itself needs no lock, and the
 * function given to the lease returns it and wakes a waiter. A session prepares each statement at
 * its first use and connects again after a loss, except inside a transaction, where the loss has
 * to show as a failure. A transaction is begin(), the statements, then commit() or rollback(), all
 * on the same lease.
 */
#include "PostgresDatabase.h"

#include <libpq-fe.h>

#include <cstring>

namespace profile_server {
namespace {

// SQLSTATE 23505, unique_violation: the only conflict the store expects and handles.
bool isUniqueViolation(const PGresult* r) {
    // Null when the error did not come from the server, as with a lost connection.
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return state && std::strcmp(state, "23505") == 0;
}

// Takes ownership of `r` and clears it, so the caller must not use it afterwards. `r` may be null,
// which is how libpq reports that it could not make a result at all; the message then comes from
// the connection.
SqlResult toResult(PGresult* r, PGconn* conn) {
    SqlResult result;
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        result.status = SqlResult::Status::Ok;
        const int rows = PQntuples(r);
        const int columns = PQnfields(r);
        result.rows.reserve(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            std::vector<std::optional<std::string>> row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(r, i, c)) {
                    row.emplace_back();
                } else {
                    row.emplace_back(
                        std::string(PQgetvalue(r, i, c), static_cast<std::size_t>(PQgetlength(r, i, c))));
                }
            }
            result.rows.push_back(std::move(row));
        }
        // libpq gives the count as text, and an empty one for commands that touch no rows, such as
        // BEGIN.
        const char* tuples = PQcmdTuples(r);
        result.changes = (tuples && *tuples) ? std::strtoll(tuples, nullptr, 10) : 0;
    } else {
        result.status = (r && isUniqueViolation(r)) ? SqlResult::Status::Conflict : SqlResult::Status::Error;
        result.error = r ? PQresultErrorMessage(r) : PQerrorMessage(conn);
        while (!result.error.empty() && result.error.back() == '\n') result.error.pop_back();
    }
    PQclear(r);
    return result;
}

}  // namespace

PostgresSession::~PostgresSession() {
    if (conn_) PQfinish(conn_);
}

bool PostgresSession::connect(std::string& error) {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
    // Prepared statements live in the server's session and are gone with it; a name kept here
    // would refer to nothing on the new connection.
    statements_.clear();
    inTransaction_ = false;
    conn_ = PQconnectdb(address_.c_str());
    // "relation already exists, skipping" and the like are no news to the log.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    if (PQstatus(conn_) != CONNECTION_OK) {
        error = PQerrorMessage(conn_);
        while (!error.empty() && error.back() == '\n') error.pop_back();
        // A failed attempt still leaves an object to free, and its message had to be copied first.
        // A null conn_ makes the next call try again.
        PQfinish(conn_);
        conn_ = nullptr;
        return false;
    }
    return true;
}

SqlResult PostgresSession::run(const char* sql, std::initializer_list<SqlValue> params) {
    SqlResult failed;
    // A connection lost between requests is made again; one lost inside a transaction fails it.
    if (!inTransaction_ && !connect(failed.error)) return failed;
    // Reached only inside a transaction. Connecting again here would run the remaining statements
    // outside of it, each committed on its own.
    if (!conn_) {
        failed.error = "connection lost";
        return failed;
    }
    // The key is the pointer, not the text: `sql` has to be a constant that stays in place, such
    // as a literal. A buffer refilled with other SQL would run the statement prepared first.
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        std::string name = "s" + std::to_string(statements_.size() + 1);
        // No parameter types are given, so the server infers them from the statement; that is why
        // integers can be sent as text.
        PGresult* prepared = PQprepare(conn_, name.c_str(), sql, 0, nullptr);
        SqlResult r = toResult(prepared, conn_);
        if (!r.ok()) return r;
        found = statements_.emplace(sql, std::move(name)).first;
    }
    std::vector<std::string> texts;
    texts.reserve(params.size());
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const SqlValue& p : params) {
        switch (p.kind) {
            // A null gets an entry too, to keep the indexes of texts and params in step.
            case SqlValue::Kind::Null: texts.emplace_back(); break;
            case SqlValue::Kind::Integer: texts.push_back(std::to_string(p.integer)); break;
            case SqlValue::Kind::Text: texts.push_back(p.text); break;
        }
    }
    // The pointers are taken only once texts is complete, since a growing vector would move its
    // strings and leave them dangling.
    std::size_t i = 0;
    for (const SqlValue& p : params) {
        values.push_back(p.kind == SqlValue::Kind::Null ? nullptr : texts[i].c_str());
        ++i;
    }
    PGresult* r = PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(values.size()), values.data(),
                                 nullptr, nullptr, 0);
    SqlResult result = toResult(r, conn_);
    // inTransaction_ is left as it is, so after a loss the rest of a transaction fails at the
    // check above until commit() or rollback() clears it.
    if (PQstatus(conn_) != CONNECTION_OK) {
        // Made again at the next use; prepared statements went with it.
        PQfinish(conn_);
        conn_ = nullptr;
        statements_.clear();
    }
    return result;
}

// PQexec accepts several statements separated by semicolons, which a prepared statement cannot
// hold; the result is that of the last one run.
SqlResult PostgresSession::runScript(const char* sql) {
    SqlResult failed;
    if (!connect(failed.error)) return failed;
    return toResult(PQexec(conn_, sql), conn_);
}

bool PostgresSession::begin() {
    std::string error;
    if (!connect(error)) return false;
    SqlResult r = toResult(PQexec(conn_, "BEGIN"), conn_);
    inTransaction_ = r.ok();
    return inTransaction_;
}

bool PostgresSession::commit() {
    // The server drops an open transaction along with its connection, so nothing was committed.
    if (!conn_) {
        inTransaction_ = false;
        return false;
    }
    PGresult* r = PQexec(conn_, "COMMIT");
    // A COMMIT of a failed transaction answers ROLLBACK: that is no success.
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK && std::strcmp(PQcmdStatus(r), "COMMIT") == 0;
    PQclear(r);
    inTransaction_ = false;
    return ok;
}

void PostgresSession::rollback() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) PQclear(PQexec(conn_, "ROLLBACK"));
    inTransaction_ = false;
}

SqlLease PostgresDatabase::Pool::lease() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits without a time limit. A thread that asks for a second lease while holding one can end
    // up waiting for itself when the pool is used up.
    free_.wait(lock, [this] { return !idle_.empty() || open_ < size_; });
    std::unique_ptr<PostgresSession> session;
    if (!idle_.empty()) {
        session = std::move(idle_.back());
        idle_.pop_back();
    } else {
        // The new session is not connected yet; its first use does that, outside the pool's lock.
        // open_ counts idle and lent sessions alike and does not go down.
        session = std::make_unique<PostgresSession>(address_);
        ++open_;
    }
    PostgresSession* raw = session.release();
    // The function keeps `this`, so the pool must outlive its leases.
    return SqlLease(raw, [this, raw] {
        std::lock_guard<std::mutex> guard(mutex_);
        idle_.emplace_back(raw);
        free_.notify_one();
    });
}

// Connects at once, so that a wrong address shows in open() and not at the first request, and
// keeps the connection as the first idle session. It belongs before any lease(), as it raises
// open_ without looking at size_.
bool PostgresDatabase::Pool::check(std::string& error) {
    auto session = std::make_unique<PostgresSession>(address_);
    if (!session->connect(error)) return false;
    std::lock_guard<std::mutex> guard(mutex_);
    idle_.push_back(std::move(session));
    ++open_;
    return true;
}

std::unique_ptr<PostgresDatabase> PostgresDatabase::open(const std::string& address,
                                                         const std::string& replica, std::size_t sessions,
                                                         std::string& error) {
    std::unique_ptr<PostgresDatabase> db(new PostgresDatabase());
    // The number of sessions is per pool: 8 with a replica means up to 8 connections to each
    // server.
    db->primary_ = std::make_unique<Pool>(address, sessions);
    if (!db->primary_->check(error)) return nullptr;
    if (!replica.empty()) {
        db->replica_ = std::make_unique<Pool>(replica, sessions);
        if (!db->replica_->check(error)) {
            error = "read replica: " + error;
            return nullptr;
        }
    }
    return db;
}

}  // namespace profile_server
