#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "SqlDatabase.h"

struct pg_conn;

namespace profile_server {

// One libpq connection with its prepared statements; it connects again after a lost connection.
class PostgresSession : public SqlSession {
public:
    explicit PostgresSession(std::string address) : address_(std::move(address)) {}
    ~PostgresSession() override;

    // Connects when not connected (or the connection was lost); false with `error` set.
    bool connect(std::string& error);

    SqlResult run(const char* sql, std::initializer_list<SqlValue> params = {}) override;
    SqlResult runScript(const char* sql) override;
    bool begin() override;
    bool commit() override;
    void rollback() override;

private:
    std::string address_;
    pg_conn* conn_ = nullptr;
    std::unordered_map<const char*, std::string> statements_;
    bool inTransaction_ = false;
};

// A pool of connections to one PostgreSQL server, and optionally to a replica for lagging reads.
// Any number of server processes may share the database: nothing is kept between requests here.
class PostgresDatabase : public SqlDatabase {
public:
    static std::unique_ptr<PostgresDatabase> open(const std::string& address, const std::string& replica,
                                                  std::size_t sessions, std::string& error);

    Dialect dialect() const override { return Dialect::PostgreSQL; }
    SqlLease write() override { return primary_->lease(); }
    SqlLease read() override { return primary_->lease(); }
    SqlLease readMayLag() override { return replica_ ? replica_->lease() : primary_->lease(); }

private:
    class Pool {
    public:
        Pool(std::string address, std::size_t size) : address_(std::move(address)), size_(size) {}
        SqlLease lease();
        bool check(std::string& error);

    private:
        std::string address_;
        std::size_t size_;
        std::mutex mutex_;
        std::condition_variable free_;
        std::vector<std::unique_ptr<PostgresSession>> idle_;
        std::size_t open_ = 0;
    };
    std::unique_ptr<Pool> primary_;
    std::unique_ptr<Pool> replica_;
};

}  // namespace profile_server
