#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "SqlDatabase.h"

namespace profile_server {

// One SQLite connection with its prepared statements.
class SqliteSession : public SqlSession {
public:
    ~SqliteSession() override;
    // Null with `error` set.
    static std::unique_ptr<SqliteSession> open(const std::string& path, bool readOnly, std::string& error);

    SqlResult run(const char* sql, std::initializer_list<SqlValue> params = {}) override;
    SqlResult runScript(const char* sql) override;
    bool begin() override;
    bool commit() override;
    void rollback() override;
    sqlite3* handle() const { return db_; }

private:
    SqliteSession() = default;
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// A SQLite file in WAL mode: one writer at a time, readers beside it that never wait for it.
class SqliteDatabase : public SqlDatabase {
public:
    // ":memory:" works too; its readers are then the writer itself.
    static std::unique_ptr<SqliteDatabase> open(const std::string& path, std::size_t readers,
                                                std::string& error);

    Dialect dialect() const override { return Dialect::SQLite; }
    SqlLease write() override;
    SqlLease read() override;

private:
    std::string path_;
    std::size_t maxReaders_ = 0;
    std::mutex writeMutex_;
    std::unique_ptr<SqliteSession> writer_;

    std::mutex readMutex_;
    std::condition_variable readerFree_;
    std::vector<std::unique_ptr<SqliteSession>> idleReaders_;
    std::size_t openReaders_ = 0;
};

}  // namespace profile_server
