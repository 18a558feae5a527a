/*
 * Runs SQL on SQLite through one writing connection and a pool of read-only ones. write() lends
 * the writer under writeMutex_; read() lends a pooled reader, or the writer when no reader can be
 * had. When a write lease goes, its changes get a commit number, the writer is freed for the next
 * thread, and only then does makeDurable() wait for the log to reach the disk. The database must
 * outlive its leases, whose release functions reach back into it.
 */
#include "SqliteDatabase.h"

#include <fcntl.h>
#include <unistd.h>

namespace profile_server {

SqliteSession::~SqliteSession() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    if (db_) sqlite3_close_v2(db_);
}

std::unique_ptr<SqliteSession> SqliteSession::open(const std::string& path, bool readOnly,
                                                   std::string& error) {
    std::unique_ptr<SqliteSession> s(new SqliteSession());
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // NOMUTEX drops SQLite's own lock on the connection; the lease, which gives a session to one
    // holder at a time, stands in for it.
    const int rc = sqlite3_open_v2(path.c_str(), &s->db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = s->db_ ? sqlite3_errmsg(s->db_) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_busy_timeout(s->db_, 5000);
    return s;
}

SqlResult SqliteSession::run(const char* sql, std::initializer_list<SqlValue> params) {
    SqlResult result;
    sqlite3_stmt*& stmt = statements_[sql];
    if (!stmt && sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        result.error = sqlite3_errmsg(db_);
        statements_.erase(sql);
        return result;
    }
    // A kept statement still holds the last call's values; once cleared, a parameter not passed
    // this time is NULL.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    int number = 0;
    for (const SqlValue& p : params) {
        // SQLite numbers "$N" parameters in the order they appear, so each is found by its name.
        const std::string name = "$" + std::to_string(++number);
        const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
        if (index == 0) continue;  // a parameter the statement does not use
        int rc = SQLITE_OK;
        switch (p.kind) {
            case SqlValue::Kind::Null: rc = sqlite3_bind_null(stmt, index); break;
            case SqlValue::Kind::Integer: rc = sqlite3_bind_int64(stmt, index, p.integer); break;
            case SqlValue::Kind::Text:
                rc = sqlite3_bind_text(stmt, index, p.text.data(), static_cast<int>(p.text.size()),
                                       SQLITE_TRANSIENT);
                break;
        }
        if (rc != SQLITE_OK) {
            result.error = sqlite3_errmsg(db_);
            return result;
        }
    }
    int step = 0;
    const int columns = sqlite3_column_count(stmt);
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<std::optional<std::string>> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                row.emplace_back();
            } else {
                // Text first, then bytes: the first call converts a number to text, and the second
                // gives that text's length.
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
            }
        }
        result.rows.push_back(std::move(row));
    }
    if (step == SQLITE_DONE) {
        result.status = SqlResult::Status::Ok;
        result.changes = sqlite3_changes(db_);
    } else {
        result.status = (sqlite3_errcode(db_) == SQLITE_CONSTRAINT) ? SqlResult::Status::Conflict
                                                                    : SqlResult::Status::Error;
        result.error = sqlite3_errmsg(db_);
    }
    sqlite3_reset(stmt);
    return result;
}

SqlResult SqliteSession::runScript(const char* sql) {
    SqlResult result;
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) {
        result.status = SqlResult::Status::Ok;
    } else {
        result.error = message ? message : sqlite3_errmsg(db_);
    }
    sqlite3_free(message);
    return result;
}

// IMMEDIATE takes the write lock at the start, so a transaction that reads and then writes cannot
// find the lock taken halfway.
bool SqliteSession::begin() {
    return run("BEGIN IMMEDIATE").ok();
}

bool SqliteSession::commit() {
    // SqlTransaction no longer rolls back once it has called commit(), so a failed COMMIT is
    // undone here.
    if (run("COMMIT").ok()) return true;
    rollback();
    return false;
}

void SqliteSession::rollback() {
    // Some errors make SQLite roll back by itself; ROLLBACK would then fail for want of a
    // transaction.
    if (!sqlite3_get_autocommit(db_)) run("ROLLBACK");
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path, std::size_t readers,
                                                     std::string& error) {
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase());
    db->path_ = path;
    db->writer_ = SqliteSession::open(path, false, error);
    if (!db->writer_) return nullptr;
    // WAL: readers work beside the writer. NORMAL: a commit does not sync by itself; makeDurable()
    // syncs the log before the write is answered, once for all that committed meanwhile.
    for (const char* pragma :
         {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", "PRAGMA foreign_keys = ON"}) {
        const SqlResult r = db->writer_->run(pragma);
        if (!r.ok()) {
            error = r.error;
            return nullptr;
        }
    }
    // A second connection to ":memory:" would open an empty database of its own, so it gets no
    // readers.
    db->maxReaders_ = (path == ":memory:" || path.empty()) ? 0 : readers;
    return db;
}

SqliteDatabase::~SqliteDatabase() {
    if (logFd_ >= 0) ::close(logFd_);
}

SqlLease SqliteDatabase::write() {
    writeMutex_.lock();
    const sqlite3_int64 before = sqlite3_total_changes64(writer_->handle());
    return SqlLease(writer_.get(), [this, before] {
        const bool wrote = sqlite3_total_changes64(writer_->handle()) != before;
        // Numbered while the writer is still held, so the numbers follow the order of the log. The
        // lock goes before the sync, which lets other writers commit during it.
        const std::uint64_t commit = wrote ? ++commits_ : 0;
        writeMutex_.unlock();
        if (wrote && maxReaders_ > 0) makeDurable(commit);
    });
}

void SqliteDatabase::makeDurable(std::uint64_t commit) {
    std::unique_lock<std::mutex> lock(syncMutex_);
    while (syncedUpTo_ < commit) {
        if (syncing_) {
            synced_.wait(lock);
            continue;
        }
        syncing_ = true;
        // Read before the sync starts, since a later commit may miss it. If 8 and 9 arrive while 7
        // is syncing, one of their threads then reads 9, syncs once and frees both.
        const std::uint64_t upTo = commits_.load();
        // Only the thread that set syncing_ touches logFd_ here, so it can be opened and used
        // without the lock.
        lock.unlock();
        // The log holds every commit so far; syncing it makes them all durable at once.
        if (logFd_ < 0) logFd_ = ::open((path_ + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
        const bool ok = logFd_ >= 0 && fdatasync(logFd_) == 0;
        lock.lock();
        syncing_ = false;
        if (ok) syncedUpTo_ = std::max(syncedUpTo_, upTo);
        synced_.notify_all();
        if (!ok) break;  // nothing better to do than answer: SQLite syncs again at its checkpoint
    }
}

SqlLease SqliteDatabase::read() {
    // write() takes a mutex that is not recursive: without readers, a thread holding a lease must
    // drop it before asking for another.
    if (maxReaders_ == 0) return write();
    std::unique_lock<std::mutex> lock(readMutex_);
    readerFree_.wait(lock, [this] { return !idleReaders_.empty() || openReaders_ < maxReaders_; });
    std::unique_ptr<SqliteSession> reader;
    if (!idleReaders_.empty()) {
        reader = std::move(idleReaders_.back());
        idleReaders_.pop_back();
    } else {
        std::string error;
        reader = SqliteSession::open(path_, true, error);
        if (!reader) {
            lock.unlock();
            return write();  // the writer can read too
        }
        // Counts readers lent and idle alike, so no more than maxReaders_ are open.
        ++openReaders_;
    }
    // The release function answers for the session from here and puts it back in the idle list.
    SqliteSession* raw = reader.release();
    return SqlLease(raw, [this, raw] {
        std::lock_guard<std::mutex> guard(readMutex_);
        idleReaders_.emplace_back(raw);
        readerFree_.notify_one();
    });
}

}  // namespace profile_server
