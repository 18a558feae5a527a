#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace profile_server {

// One bound parameter: text, a whole number or SQL NULL.
struct SqlValue {
    enum class Kind { Null, Integer, Text };
    Kind kind = Kind::Null;
    long long integer = 0;
    std::string text;

    SqlValue() = default;
    SqlValue(long long n) : kind(Kind::Integer), integer(n) {}
    SqlValue(int n) : kind(Kind::Integer), integer(n) {}
    SqlValue(std::string s) : kind(Kind::Text), text(std::move(s)) {}
    SqlValue(const char* s) : kind(Kind::Text), text(s) {}
    SqlValue(const std::optional<std::string>& s) {
        if (s) *this = SqlValue(*s);
    }
};

struct SqlResult {
    enum class Status { Ok, Conflict, Error };
    Status status = Status::Error;
    // Every column as its text; NULL as no value.
    std::vector<std::vector<std::optional<std::string>>> rows;
    long long changes = 0;
    std::string error;

    bool ok() const { return status == Status::Ok; }
    bool empty() const { return rows.empty(); }
    std::string text(std::size_t row, std::size_t column) const;
    long long integer(std::size_t row, std::size_t column) const;
    bool isNull(std::size_t row, std::size_t column) const;
};

// One connection, used by one thread at a time. Parameters are written $1, $2, ...: both SQLite and
// PostgreSQL read that form, so the profile store speaks one SQL to either.
class SqlSession {
public:
    virtual ~SqlSession() = default;
    // `sql` must outlive the session (a literal): sessions keep its prepared form by its address.
    virtual SqlResult run(const char* sql, std::initializer_list<SqlValue> params = {}) = 0;
    // Several statements without parameters, as one text (a schema).
    virtual SqlResult runScript(const char* sql) = 0;
    // A write transaction; false when it could not start.
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
};

// A session lent by its database, handed back when the lease goes.
class SqlLease {
public:
    SqlLease() = default;
    SqlLease(SqlSession* session, std::function<void()> release)
        : session_(session), release_(std::move(release)) {}
    ~SqlLease() {
        if (release_) release_();
    }
    SqlLease(SqlLease&& o) noexcept : session_(o.session_), release_(std::move(o.release_)) {
        o.session_ = nullptr;
        o.release_ = nullptr;
    }
    SqlLease& operator=(SqlLease&&) = delete;
    SqlLease(const SqlLease&) = delete;

    explicit operator bool() const { return session_ != nullptr; }
    SqlSession* operator->() const { return session_; }
    SqlSession& operator*() const { return *session_; }

private:
    SqlSession* session_ = nullptr;
    std::function<void()> release_;
};

// Begins on construction, rolls back unless committed.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlSession& session) : session_(session), open_(session.begin()) {}
    ~SqlTransaction() {
        if (open_) session_.rollback();
    }
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    bool ok() const { return open_; }
    bool commit() {
        open_ = false;
        return session_.commit();
    }

private:
    SqlSession& session_;
    bool open_;
};

// Where the profiles live. Thread-safe: each thread leases a session of its own.
class SqlDatabase {
public:
    enum class Dialect { SQLite, PostgreSQL };
    virtual ~SqlDatabase() = default;
    virtual Dialect dialect() const = 0;
    // A session that may write. SQLite has one writer: the lease holds it alone.
    virtual SqlLease write() = 0;
    // A session for reads that must see every acknowledged write (logins, secrets).
    virtual SqlLease read() = 0;
    // A session for reads that may lag a little (the leaderboard): a replica, when there is one.
    virtual SqlLease readMayLag() { return read(); }
};

// "postgresql://..." or "postgres://..." (libpq's connection URIs) opens PostgreSQL; anything else
// is a SQLite file. `readReplica`, when set, is where leaderboard reads go. Null with `error` set
// when it cannot be opened.
std::unique_ptr<SqlDatabase> openDatabase(const std::string& where, const std::string& readReplica,
                                          std::size_t sessions, std::string& error);
bool isPostgresAddress(const std::string& where);

}  // namespace profile_server
