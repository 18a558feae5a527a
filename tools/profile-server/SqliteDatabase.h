#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
// Commits are made durable together: a write is answered only once the log is on the disk, but
// the writes that committed meanwhile share that one sync (a disk's sync costs a millisecond or so,
// which would otherwise bound the writes to a thousand a second).
class SqliteDatabase : public SqlDatabase {
public:
    ~SqliteDatabase() override;
    // ":memory:" works too; its readers are then the writer itself.
    static std::unique_ptr<SqliteDatabase> open(const std::string& path, std::size_t readers,
                                                std::string& error);

    Dialect dialect() const override { return Dialect::SQLite; }
    SqlLease write() override;
    SqlLease read() override;

private:
    // Waits until every commit up to `commit` is on the disk, syncing the log if no one else is.
    void makeDurable(std::uint64_t commit);

    std::string path_;
    std::size_t maxReaders_ = 0;
    std::atomic<std::uint64_t> commits_{0};
    std::mutex syncMutex_;
    std::condition_variable synced_;
    std::uint64_t syncedUpTo_ = 0;
    bool syncing_ = false;
    int logFd_ = -1;
    std::mutex writeMutex_;
    std::unique_ptr<SqliteSession> writer_;

    std::mutex readMutex_;
    std::condition_variable readerFree_;
    std::vector<std::unique_ptr<SqliteSession>> idleReaders_;
    std::size_t openReaders_ = 0;
};

}  // namespace profile_server
