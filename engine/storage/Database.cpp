#include "engine/storage/Database.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/FileWatch.h"
#include "engine/storage/Salvage.h"
#include "engine/storage/Statement.h"
#include "engine/storage/Transaction.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr const char* kInMemory = ":memory:";
// The side files SQLite keeps next to a WAL database; they move with it.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm"};
// A save held by another program is waited for this long before the game plays on without it;
// short, since the wait may fall within a frame.
constexpr int kBusyWaitMs = 500;
// How often an open is tried before a fault is taken as lasting, and the pauses between: a read or
// a lock that failed once usually works at once the next time.
constexpr int kOpenAttempts = 3;
constexpr int kRetryPauseMs[kOpenAttempts] = {0, 20, 100};
// A journal shorter than its header holds no frames.
constexpr std::uintmax_t kJournalHeaderBytes = 32;

bool isPlainIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

bool exists(const std::string& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

void pause(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// SQLite's integrity report runs over many lines; the log gets one.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (out.size() >= 160) {
            out += "...";
            break;
        }
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out;
}

// What a result code says, when the system's own error is not known.
std::string describeCode(int resultCode) {
    switch (resultCode & 0xff) {
        case SQLITE_FULL: return "the storage is full";
        case SQLITE_READONLY: return "the save file is read-only";
        case SQLITE_PERM:
        case SQLITE_AUTH: return "the save folder does not allow it";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "the save file is in use by another program";
        case SQLITE_CANTOPEN: return "the save file cannot be opened";
        default: return std::string("the storage failed (") + sqlite3_errstr(resultCode) + ")";
    }
}

std::string lowerFirst(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

bool journalHasFrames(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path + "-wal", ec);
    return !ec && size > kJournalHeaderBytes;
}

}  // namespace

Database& Database::getInstance() {
    // Lives for the process; never destroyed, so late users at exit still find it.
    static Database* instance = new Database();
    return *instance;
}

Database::Database() = default;

Database::~Database() {
    close();
}

bool Database::isPassingFault(int resultCode) {
    switch (resultCode & 0xff) {
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_NOLFS:
        case SQLITE_PROTOCOL: return true;
        default: return false;
    }
}

int Database::classify(int resultCode, std::uint64_t watchSerial) {
    const int primary = resultCode & 0xff;
    // SQLite reports a read the disk failed (EIO) as a malformed file; the file may be perfectly sound.
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && FileWatch::readFailedSince(watchSerial))
        return SQLITE_IOERR_READ;
    return resultCode;
}

std::string Database::reasonFor(int resultCode, std::uint64_t watchSerial) {
    using Op = FileWatch::Operation;
    const FileWatch::Failure f = FileWatch::failureSince(watchSerial);
    // A missing file is how SQLite looks for side files; it says nothing the result code does not.
    if (f.serial == 0 || f.errorNumber == 0 || f.errorNumber == ENOENT) return describeCode(resultCode);
    switch (f.errorNumber) {
        case ENOSPC:
        case EDQUOT: return "the storage is full";
        case EROFS: return "the storage is read-only";
        case EACCES:
        case EPERM:
            return f.operation == Op::Open ? "the save file cannot be opened (permission denied)"
                                           : "the storage does not allow it (permission denied)";
        case ENOMEM: return "the system is out of memory";
        case EMFILE:
        case ENFILE: return "too many files are open";
        case EIO:
            switch (f.operation) {
                case Op::Read: return "the storage could not be read (an input/output error)";
                case Op::Write:
                case Op::Truncate: return "the storage could not be written (an input/output error)";
                case Op::Sync: return "the storage could not keep what was written (an input/output error)";
                default: return "the storage failed (an input/output error)";
            }
        default: return "the storage failed (" + lowerFirst(std::strerror(f.errorNumber)) + ")";
    }
}

bool Database::open(const std::string& path) {
    close();
    if (path.empty() || path == kInMemory) return openInMemory();
    return openFile(path);
}

bool Database::openDefault() {
    const std::string& dir = FileUtils::getInstance().getWritablePath();
    if (dir.empty()) {
        log("storage: no writable folder is set; this run keeps its data in memory only");
        close();
        return openInMemory();
    }
    return open(dir + defaultFileName_);
}

void Database::close() {
    if (db_) closeHandle();
    lock_.release();
    mode_ = Mode::Closed;
    path_.clear();
    transactionDepth_ = 0;
    damaged_ = false;
    problem_.clear();
    mayWriteBack_ = false;
    lastWriteBackError_.clear();
    journalFrames_ = 0;
    endUnit();
}

int Database::changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

sqlite3* Database::handle() {
    if (!db_ && !opening_) openDefault();
    return db_;
}

void Database::closeHandle() {
    ++generation_;
    dropCachedStatements();
    // close_v2 defers the real close until any statement still alive is finalised.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Database::dropCachedStatements() {
    for (CachedStatement& e : cache_) {
        // One in use belongs to a live Statement now; it no longer finds it here and finalises it.
        if (e.stmt && !e.inUse) sqlite3_finalize(e.stmt);
        e = CachedStatement{};
    }
}

int Database::acquireStatement(const char* sql, sqlite3_stmt** stmt, int* slot) {
    *stmt = nullptr;
    *slot = -1;
    // The slot a new statement would take: an empty one first, then one whose address now holds
    // other text (its statement can never be found again), then the least recently used.
    const auto rank = [sql](const CachedStatement& c) { return !c.stmt ? 0 : c.key == sql ? 1 : 2; };
    CachedStatement* victim = nullptr;
    bool sameInUse = false;
    for (CachedStatement& e : cache_) {
        const bool sameText = e.stmt && e.key == sql && std::strcmp(sqlite3_sql(e.stmt), sql) == 0;
        if (sameText && !e.inUse) {
            e.inUse = true;
            e.lastUse = ++useClock_;
            *stmt = e.stmt;
            *slot = static_cast<int>(&e - cache_.data());
            return SQLITE_OK;
        }
        sameInUse = sameInUse || sameText;
        if (e.inUse) continue;
        if (!victim || rank(e) < rank(*victim) || (rank(e) == rank(*victim) && e.lastUse < victim->lastUse))
            victim = &e;
    }
    // The checks of an opening run once, and a statement run inside another of the same text is
    // rare: those are prepared for the one use and finalised after it.
    if (opening_ || sameInUse || !victim) return sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr);

    sqlite3_stmt* fresh = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &fresh, nullptr);
    if (rc != SQLITE_OK || !fresh) {
        *stmt = fresh;
        return rc;
    }
    if (victim->stmt) sqlite3_finalize(victim->stmt);
    *victim = CachedStatement{sql, fresh, ++useClock_, true};
    *stmt = fresh;
    *slot = static_cast<int>(victim - cache_.data());
    return rc;
}

const char* Database::keyOf(int slot) const {
    return slot >= 0 && slot < kCachedStatements ? cache_[static_cast<std::size_t>(slot)].key : nullptr;
}

void Database::releaseStatement(sqlite3_stmt* stmt, int slot) {
    if (!stmt) return;
    if (slot >= 0 && slot < kCachedStatements && cache_[static_cast<std::size_t>(slot)].stmt == stmt) {
        // Reset ends its read or write at once, as finalising did; the bindings go with it.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        cache_[static_cast<std::size_t>(slot)].inUse = false;
        return;
    }
    sqlite3_finalize(stmt);
}

bool Database::run(const char* sql) {
    Statement s(*this, sql);
    return s.run();
}

int Database::openConnection(const std::string& name, sqlite3** db, int flags) {
    // Files go through the watch, so a failure is known by its real cause.
    const bool file = name != kInMemory;
    return sqlite3_open_v2(name.c_str(), db, flags, file ? FileWatch::vfsName() : nullptr);
}

void Database::configure(sqlite3* db) {
    sqlite3_busy_timeout(db, kBusyWaitMs);
    sqlite3_extended_result_codes(db, 1);
    // In place of SQLite's checkpoint every 1000 pages, which would fall on whatever commit crossed
    // the mark (a kill's booking) and sync there: the journal's length is only noted, and the game
    // checkpoints at the moments it chooses.
    sqlite3_wal_hook(
        db,
        [](void* self, sqlite3*, const char*, int frames) {
            static_cast<Database*>(self)->journalFrames_ = frames;
            return SQLITE_OK;
        },
        this);
    sqlite3_commit_hook(db, &Database::onCommit, this);
}

int Database::onCommit(void* self) {
    ++static_cast<Database*>(self)->commits_;
    return 0;  // go ahead
}

bool Database::openInMemory() {
    opening_ = true;
    int rc = sqlite3_open_v2(kInMemory, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        log("storage: cannot open even an in-memory database (%s)", sqlite3_errstr(rc));
        closeHandle();
        opening_ = false;
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    if (path_.empty()) path_ = kInMemory;
    if (mode_ != Mode::Detached) mode_ = Mode::Memory;
    std::string why;
    createTables(&why);
    opening_ = false;
    return true;
}

// --- opening and checking a file -------------------------------------------------------------------

bool Database::openFile(const std::string& path) {
    path_ = path;
    switch (lock_.take(path)) {
        case SaveLock::State::Held: break;
        case SaveLock::State::HeldElsewhere:
            // Two games writing one save would undo each other's progress: this one reads it and
            // keeps what it plays in memory.
            log("storage: %s is in use by another copy of the game; this run reads it and saves nothing",
                path.c_str());
            detach(kInUseReason, true, false);
            return db_ != nullptr;
        case SaveLock::State::Unavailable:
            log("storage: %s; saving without a lock", lock_.problem().c_str());
            break;
    }
    opening_ = true;
    Verdict v = openAndCheck(path);
    opening_ = false;
    switch (v.kind) {
        case Verdict::Ok: mode_ = Mode::File; return true;
        case Verdict::Fault: detach(v.why, true, true); return db_ != nullptr;
        case Verdict::Newer:
            log("storage: %s is from a newer version of the game (%s); it is kept as it is and this run "
                "saves nothing",
                path.c_str(), v.why.c_str());
            detach("it was made by a newer version of the game", true, false);
            return db_ != nullptr;
        case Verdict::Damaged:
        case Verdict::Foreign: moveAsideAndReopen(v.why); return db_ != nullptr;
    }
    return false;
}

Database::Verdict Database::verdictOf(const Statement& failed, const char* what,
                                      std::uint64_t watchSerial) const {
    const int rc = classify(failed.errorCode(), watchSerial);
    std::string why = failed.errorMessage().empty() ? what : failed.errorMessage();
    if (isPassingFault(rc)) return {Verdict::Fault, reasonFor(rc, watchSerial)};
    return {Verdict::Damaged, why};
}

Database::Verdict Database::openAndCheck(const std::string& path) {
    Verdict v;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        pause(kRetryPauseMs[attempt]);
        v = openAndCheckOnce(path);
        // A file that is not there to be read, or one held by another program (whose wait is
        // already spent), will not change in a moment; damage and other faults may be the disk's
        // passing trouble, and only a clean second read shows damage.
        const bool again =
            v.kind == Verdict::Damaged ||
            (v.kind == Verdict::Fault && v.why != describeCode(SQLITE_BUSY) && !fs::is_directory(path));
        if (!again) break;
        if (attempt + 1 < kOpenAttempts)
            log("storage: %s: %s; reading it again", path.c_str(), oneLine(v.why).c_str());
    }
    return v;
}

Database::Verdict Database::openAndCheckOnce(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return {Verdict::Fault, "a folder stands where the save file belongs"};
    const std::uint64_t watch = FileWatch::serial();
    int rc = openConnection(path, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc != SQLITE_OK) {
        // A file that cannot even be opened says nothing about its contents.
        std::string why = rc == SQLITE_CANTOPEN && !exists(path) ? "the save folder cannot be written"
                                                                 : reasonFor(rc, watch);
        closeHandle();
        return {Verdict::Fault, why};
    }
    configure(db_);
    Verdict v = checkFile(watch);
    if (v.kind != Verdict::Ok) closeHandle();
    return v;
}

Database::Verdict Database::checkFile(std::uint64_t watch) {
    // Only reads until the file is known to be ours and current: a stranger's file, or a newer
    // version's, is kept exactly as it was. integrity_check, not quick_check: only it sees a
    // damaged index.
    {
        Statement s(*this, "PRAGMA integrity_check");
        if (!s.step()) return verdictOf(s, "integrity check failed", watch);
        std::string verdict = s.columnText(0);
        if (verdict != "ok") {
            // A page the disk failed to read looks malformed to SQLite: a fault, not damage.
            if (FileWatch::readFailedSince(watch))
                return {Verdict::Fault, reasonFor(SQLITE_IOERR_READ, watch)};
            return {Verdict::Damaged, "integrity check: " + verdict};
        }
    }
    int appId = 0;
    int version = 0;
    int tables = 0;
    {
        Statement s(*this, "PRAGMA application_id");
        if (!s.step()) return verdictOf(s, "no application id", watch);
        appId = s.columnInt(0);
    }
    {
        Statement s(*this, "PRAGMA user_version");
        if (!s.step()) return verdictOf(s, "no version", watch);
        version = s.columnInt(0);
    }
    {
        Statement s(*this, "SELECT count(*) FROM sqlite_master WHERE type='table'");
        if (!s.step()) return verdictOf(s, "cannot list its tables", watch);
        tables = s.columnInt(0);
    }
    if (appId == 0 && tables > 0) return {Verdict::Foreign, "it holds another program's tables"};
    if (appId != 0 && appId != kApplicationId) return {Verdict::Foreign, "it belongs to another program"};
    if (version > kSchemaVersion)
        return {Verdict::Newer, "version " + std::to_string(version) + ", this game knows up to " +
                                    std::to_string(kSchemaVersion)};
    for (KnownTable& table : tables_) {
        TableCheck c = checkTable(table, false);
        if (c == TableCheck::Differs)
            return {Verdict::Newer, "its table " + table.name + " has other columns"};
        if (c == TableCheck::Failed) {
            if (isPassingFault(classify(lastFailure_, watch)))
                return {Verdict::Fault, reasonFor(lastFailure_, watch)};
            return {Verdict::Damaged, "cannot read its table " + table.name};
        }
    }

    {
        Statement s(*this, "PRAGMA journal_mode=WAL");
        if (!s.step()) return verdictOf(s, "no journal mode", watch);
        // A read-only file answers with the mode it has and cannot change.
        if (s.columnText(0) != "wal")
            return {Verdict::Fault, sqlite3_db_readonly(db_, "main") == 1 ? describeCode(SQLITE_READONLY)
                                                                          : "cannot use a WAL journal"};
    }
    // NORMAL under WAL loses nothing when the process dies; only a power cut can undo the commits
    // since the last checkpoint, and even then the file stays consistent. FULL would fsync on every
    // kill's coins.
    {
        Statement s(*this, "PRAGMA synchronous=NORMAL");
        if (!s.run()) return verdictOf(s, "cannot set the sync mode", watch);
    }
    std::string why;
    int rc = 0;
    if (!createTables(&why, &rc)) {
        rc = classify(rc, watch);
        if (isPassingFault(rc)) return {Verdict::Fault, reasonFor(rc, watch)};
        return {Verdict::Damaged, why};
    }
    return {};
}

bool Database::expectedColumns(KnownTable& table) {
    if (table.expectedKnown) return true;
    // A table made from our definition on a private connection, read column by column: nothing of
    // this touches the save, or swaps its connection half-way.
    sqlite3* probe = nullptr;
    bool made = false;
    if (sqlite3_open_v2(kInMemory, &probe, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
        const std::string create = "CREATE TABLE probe " + table.columns;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_exec(probe, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(probe,
                               "SELECT cid, name, type, \"notnull\", ifnull(dflt_value, ''), pk "
                               "FROM pragma_table_info('probe')",
                               -1, &s, nullptr) == SQLITE_OK) {
            table.expected.clear();
            while (sqlite3_step(s) == SQLITE_ROW) {
                auto text = [s](int c) {
                    const unsigned char* t = sqlite3_column_text(s, c);
                    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
                };
                table.expected.emplace_back(sqlite3_column_int(s, 0), text(1), text(2),
                                            sqlite3_column_int(s, 3), text(4), sqlite3_column_int(s, 5));
            }
            made = true;
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(probe);
    table.expectedKnown = made;
    if (!made) log("storage: the definition of table %s does not make a table", table.name.c_str());
    return made;
}

Database::TableCheck Database::checkTable(KnownTable& table, bool createMissing) {
    if (!isPlainIdentifier(table.name)) {
        log("storage: refusing table name \"%s\"", table.name.c_str());
        return TableCheck::Failed;
    }
    int present = 0;
    {
        Statement s(*this, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1");
        s.bindText(1, table.name);
        if (!s.step()) return TableCheck::Failed;
        present = s.columnInt(0);
    }
    if (!present) {
        if (!createMissing) return TableCheck::Matches;
        std::string sql = "CREATE TABLE " + table.name + " " + table.columns;
        return run(sql.c_str()) ? TableCheck::Created : TableCheck::Failed;
    }
    if (!expectedColumns(table)) return TableCheck::Failed;
    // The stored table against one made from our definition, column by column.
    std::vector<ColumnRow> stored;
    {
        Statement s(*this,
                    "SELECT cid, name, type, \"notnull\", ifnull(dflt_value, ''), pk "
                    "FROM pragma_table_info(?1, 'main')");
        s.bindText(1, table.name);
        while (s.step())
            stored.emplace_back(s.columnInt(0), s.columnText(1), s.columnText(2), s.columnInt(3),
                                s.columnText(4), s.columnInt(5));
        if (!s.ok()) return TableCheck::Failed;
    }
    return stored == table.expected ? TableCheck::Matches : TableCheck::Differs;
}

bool Database::createTables(std::string* why, int* resultCode) {
    int version = 0;
    int appId = 0;
    {
        Statement s(*this, "PRAGMA user_version");
        if (s.step()) version = s.columnInt(0);
    }
    {
        Statement s(*this, "PRAGMA application_id");
        if (s.step()) appId = s.columnInt(0);
    }
    lastFailure_ = 0;
    Transaction t(*this);
    auto failed = [&](const char* what) {
        *why = what;
        if (resultCode) *resultCode = lastFailure_;
        return false;
    };
    if (!t.ok()) return failed("cannot begin a transaction");
    // A fresh file is marked as ours, so a later open can tell it from a stranger's database.
    std::string mark = "PRAGMA application_id=" + std::to_string(kApplicationId);
    if (appId != kApplicationId && !run(mark.c_str())) return failed("cannot mark the file");
    for (KnownTable& table : tables_) {
        TableCheck c = checkTable(table, true);
        if (c == TableCheck::Differs) {
            *why = "its table " + table.name + " has other columns";
            return false;
        }
        if (c == TableCheck::Failed) {
            *why = "cannot set up its table " + table.name;
            if (resultCode) *resultCode = lastFailure_;
            return false;
        }
    }
    // An older file is brought up to date in this same transaction: a crash leaves it old or new,
    // never half. Version 0 files have the tables of version 1; only the mark is new.
    if (version < kSchemaVersion) {
        std::string stamp = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
        if (!run(stamp.c_str())) return failed("cannot mark the version");
    }
    if (!t.commit()) return failed("cannot commit its tables");
    if (version < kSchemaVersion && version > 0)
        log("storage: brought %s from version %d to %d", path_.c_str(), version, kSchemaVersion);
    return true;
}

// --- damaged files ---------------------------------------------------------------------------------

std::string Database::brokenName(const std::string& path) {
    for (int n = 1;; ++n) {
        std::string candidate = path + ".broken-" + std::to_string(n);
        bool taken = exists(candidate);
        for (const char* suffix : kSideSuffixes) taken = taken || exists(candidate + suffix);
        if (!taken) return candidate;
    }
}

void Database::moveAsideAndReopen(const std::string& reason) {
    const std::string why = oneLine(reason);
    const std::string path = path_;
    closeHandle();
    transactionDepth_ = 0;
    damaged_ = false;
    endUnit();
    if (path.empty() || path == kInMemory) {
        openInMemory();
        return;
    }
    std::vector<std::string> ours;
    for (const KnownTable& t : tables_) ours.push_back(t.name);

    std::string aside = brokenName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        // It cannot be moved (a read-only folder): it stays where it is, untouched, and what can be
        // read of it is played on in memory.
        log("storage: %s cannot be read (%s) and cannot be moved aside (%s)", path.c_str(), why.c_str(),
            ec.message().c_str());
        detach("the save is damaged and its folder cannot be written", false, false);
        ++ownWork_;
        std::string kept = salvageInto(*this, path, ours);
        --ownWork_;
        log("storage: read from the damaged save into memory: %s", kept.c_str());
        return;
    }
    // The journal files belong to the old file: left here, SQLite would replay them into the new one.
    for (const char* suffix : kSideSuffixes) {
        std::error_code sideEc;
        if (exists(path + suffix)) fs::rename(path + suffix, aside + suffix, sideEc);
    }
    log("storage: %s cannot be read (%s); moved it aside to %s and started a fresh one", path.c_str(),
        why.c_str(), aside.c_str());

    opening_ = true;
    Verdict v = openAndCheck(path);
    opening_ = false;
    if (v.kind == Verdict::Ok) {
        mode_ = Mode::File;
    } else {
        log("storage: cannot start a fresh %s (%s)", path.c_str(), v.why.c_str());
        detach(v.why, false, v.kind == Verdict::Fault);
    }
    ++ownWork_;
    std::string kept = salvageInto(*this, aside, ours);
    --ownWork_;
    log("storage: salvaged from %s: %s", aside.c_str(), kept.c_str());
    notify("Your save was damaged. What could be read was kept: " + kept + ".");
    afterUnit();
}

// --- playing on in memory --------------------------------------------------------------------------

Database::Fingerprint Database::fingerprintOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_ino};
}

Database::Copy Database::loadCopy(sqlite3* memory) {
    auto copyFrom = [memory](sqlite3* from) {
        sqlite3_backup* b = sqlite3_backup_init(memory, "main", from, "main");
        const bool done = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        if (b) sqlite3_backup_finish(b);
        return done;
    };
    if (db_) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (copyFrom(db_)) return Copy::Whole;
        // A connection whose locks went wrong may never read again; a fresh one starts clean once
        // this one is gone (connections of one process share their locks' bookkeeping).
        closeHandle();
    }
    std::error_code ec;
    if (!exists(path_) || fs::is_directory(path_, ec)) return Copy::Nothing;
    auto tryOpen = [&](const std::string& name, int flags) {
        sqlite3* reader = nullptr;
        bool done = false;
        if (openConnection(name, &reader, flags) == SQLITE_OK) {
            sqlite3_busy_timeout(reader, kBusyWaitMs);
            done = copyFrom(reader);
        }
        sqlite3_close(reader);
        return done;
    };
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        pause(kRetryPauseMs[attempt]);
        if (tryOpen(path_, SQLITE_OPEN_READONLY) || tryOpen(path_, SQLITE_OPEN_READWRITE)) return Copy::Whole;
    }
    const std::string immutable = "file:" + path_ + "?immutable=1";
    // Without a journal the main file is all of it, even where nothing beside it can be made.
    if (!journalHasFrames(path_))
        return tryOpen(immutable, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) ? Copy::Whole : Copy::Nothing;
    // Reading a journal needs a -shm beside it; where none can be made (a read-only folder), the file
    // and its journal are read from a copy in a scratch folder.
    const fs::path scratch = fs::temp_directory_path(ec) / ("engine-save-" + std::to_string(::getpid()));
    if (!ec && fs::create_directories(scratch, ec)) {
        const fs::path copy = scratch / "save";
        fs::copy_file(path_, copy, ec);
        if (!ec) fs::copy_file(path_ + "-wal", copy.string() + "-wal", ec);
        const bool done = !ec && tryOpen(copy.string(), SQLITE_OPEN_READWRITE);
        fs::remove_all(scratch, ec);
        if (done) return Copy::Whole;
    }
    return tryOpen(immutable, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) ? Copy::WithoutJournal : Copy::Nothing;
}

void Database::detach(const std::string& why, bool load, bool mayWriteBack) {
    sqlite3* memory = nullptr;
    if (sqlite3_open_v2(kInMemory, &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        log("storage: cannot open even an in-memory database");
        sqlite3_close(memory);
        closeHandle();
        mode_ = Mode::Closed;
        return;
    }
    sqlite3_extended_result_codes(memory, 1);
    const Copy loaded = load ? loadCopy(memory) : Copy::Nothing;
    std::string told = why;
    if (load && loaded == Copy::Nothing && exists(path_))
        log("storage: cannot read %s either; this run starts from nothing and leaves the file alone",
            path_.c_str());
    if (loaded == Copy::WithoutJournal) {
        log("storage: read %s without its journal; the file is left as it is", path_.c_str());
        told += "; the latest progress could not be read and is kept in the file";
    }
    closeHandle();
    db_ = memory;
    mode_ = Mode::Detached;
    journalFrames_ = 0;
    // Writing the copy back is safe only when it holds everything the file held (or there was
    // nothing there to lose).
    loadedFrom_ = fingerprintOf(path_);
    mayWriteBack_ = mayWriteBack && (loaded == Copy::Whole || !loadedFrom_.exists);
    opening_ = true;
    std::string ignored;
    createTables(&ignored);
    opening_ = false;
    raiseProblem(told);
}

void Database::raiseProblem(const std::string& why) {
    const bool fresh = problem_.empty();
    problem_ = why;
    log("storage: cannot save to %s (%s); playing on in memory%s", path_.c_str(), why.c_str(),
        mayWriteBack_ ? ", trying again after each change" : "; the file is left as it is");
    if (fresh) notify(kNoticePrefix + why + ".");
}

void Database::notify(const std::string& notice) {
    // What the player reads is in the log too, word for word.
    log("storage: the player is told: %s", notice.c_str());
    if (noticeHandler_)
        noticeHandler_(notice);
    else
        pendingNotices_.push_back(notice);
}

void Database::setNoticeHandler(NoticeHandler handler) {
    noticeHandler_ = std::move(handler);
    if (!noticeHandler_) return;
    std::vector<std::string> waiting;
    waiting.swap(pendingNotices_);
    for (const std::string& n : waiting) noticeHandler_(n);
}

void Database::afterUnit() {
    // Never inside a unit, an open or the database's own work: the connection must not change under
    // the steps of any of them.
    if (transactionDepth_ > 0 || opening_ || ownWork_ > 0) return;
    if (mode_ == Mode::File) {
        foldLongJournal();
        return;
    }
    if (mode_ != Mode::Detached || !mayWriteBack_) return;
    writeBack();
}

void Database::foldLongJournal() {
    if (journalFrames_ < kJournalFramesWithoutCheckpoint) return;
    log("storage: the journal of %s holds %d pages; folding it into the file", path_.c_str(), journalFrames_);
    checkpoint();
}

bool Database::writeBack() {
    if (fingerprintOf(path_) != loadedFrom_) {
        // Somebody else wrote the file since we read it: ours would overwrite theirs.
        log("storage: %s was changed by someone else; this run no longer writes it", path_.c_str());
        mayWriteBack_ = false;
        return false;
    }
    sqlite3* file = nullptr;
    std::string error;
    const std::uint64_t watch = FileWatch::serial();
    int rc = openConnection(path_, &file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(file, 1);
        // No waiting here: this runs after a kill's booking, within a frame.
        sqlite3_busy_timeout(file, 0);
        // Replaced as a whole in one write transaction of the file, so it holds the old save or the
        // new one, never a mix.
        sqlite3_backup* b = sqlite3_backup_init(file, "main", db_, "main");
        rc = b ? sqlite3_backup_step(b, -1) : sqlite3_extended_errcode(file);
        if (b) {
            const int finished = sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE) rc = finished;
        }
        if (rc == SQLITE_DONE || rc == SQLITE_OK) {
            rc = sqlite3_exec(file, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                              nullptr);
        }
    }
    if (rc != SQLITE_OK) {
        error = reasonFor(rc, watch);
        if (file) sqlite3_close(file);
        // A file our own failed attempt created is still the one the copy belongs to.
        loadedFrom_ = fingerprintOf(path_);
        if (error != lastWriteBackError_)
            log("storage: still cannot save to %s (%s)", path_.c_str(), error.c_str());
        lastWriteBackError_ = error;
        return false;
    }
    configure(file);
    ++commits_;  // the copy replaced the file in one write
    dropCachedStatements();
    sqlite3_close_v2(db_);
    ++generation_;
    db_ = file;
    mode_ = Mode::File;
    problem_.clear();
    lastWriteBackError_.clear();
    log("storage: %s is saved again", path_.c_str());
    return true;
}

// --- the record of the open unit -------------------------------------------------------------------

void Database::beginUnit() {
    unit_.begin(mode_ == Mode::File);
}

void Database::endUnit() {
    unit_.end();
}

bool Database::recordStatement(const Statement& s, const char* sql) {
    if (!unit_.recording() || !sql) return false;
    // Reads change nothing; replaying them is not needed.
    if (sqlite3_stmt_readonly(s.stmt_) && std::strncmp(sql, "SELECT", 6) == 0) return false;
    unit_.add(sql, sqlite3_bind_parameter_count(s.stmt_), s.bindings_.data(), s.keptAll_);
    return true;
}

bool Database::reconnect() {
    // The old connection goes first: while any connection of this process has the file open, a
    // new one shares its lock bookkeeping, and a lock whose release failed would stay taken.
    closeHandle();
    sqlite3* fresh = nullptr;
    if (openConnection(path_, &fresh, SQLITE_OPEN_READWRITE) == SQLITE_OK) {
        configure(fresh);
        if (sqlite3_exec(fresh, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK) {
            db_ = fresh;
            return true;
        }
    }
    sqlite3_close(fresh);
    return false;
}

bool Database::failOver(int resultCode, bool failedIsRecorded, std::uint64_t watchSerial, int attempt) {
    if (mode_ != Mode::File || opening_) return false;
    const bool inUnit = unit_.recording();
    const std::string why = reasonFor(resultCode, watchSerial);
    const int primary = resultCode & 0xff;
    // Once more on the file first, on a fresh connection (one whose lock failed may keep failing):
    // a write, read or lock that failed once usually works the next time, and then nothing is lost
    // and nobody need be told. Another program's lock has had its wait already.
    if (attempt == 0 && primary != SQLITE_BUSY && primary != SQLITE_LOCKED &&
        !(inUnit && unit_.incomplete())) {
        log("storage: %s on %s; trying it again", why.c_str(), path_.c_str());
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (reconnect()) {
            if (!inUnit || unit_.replay(db_, failedIsRecorded)) return true;
            log("storage: the change under way could not be made again on %s", path_.c_str());
        }
    }
    if (inUnit && unit_.incomplete()) {
        // The unit cannot be carried over: it fails as it would have, later ones go to memory.
        detach(why, true, true);
        return false;
    }
    detach(why, true, true);
    if (mode_ != Mode::Detached) return false;
    if (!inUnit) return true;
    const bool replayed = unit_.replay(db_, failedIsRecorded);
    unit_.begin(false);
    if (!replayed) log("storage: the change under way could not be carried into memory");
    return replayed;
}

// --- the rest --------------------------------------------------------------------------------------

bool Database::ensureTable(const std::string& name, const std::string& columns) {
    KnownTable* known = nullptr;
    for (KnownTable& t : tables_) {
        if (t.name == name) known = &t;
    }
    if (!known) known = &tables_.emplace_back(KnownTable{name, columns, {}, false});
    if (known->columns != columns) *known = KnownTable{name, columns, {}, false};
    // Not open yet: the table is made when the connection opens, at whatever path it is given.
    if (!db_) return true;
    recoverIfDamaged();
    if (!db_) return false;
    TableCheck c = TableCheck::Failed;
    ++ownWork_;
    {
        // A unit of its own, so a fault while making the table carries it into the copy whole.
        Transaction t(*this);
        c = checkTable(*known, true);
        if (c == TableCheck::Created || c == TableCheck::Matches) t.commit();
    }
    --ownWork_;
    if (c == TableCheck::Differs) {
        if (mode_ == Mode::File) {
            // Our own table with columns we do not know: a newer game wrote it. Never touched.
            log("storage: %s is from a newer version of the game (its table %s has other columns); it is "
                "kept as it is and this run saves nothing",
                path_.c_str(), name.c_str());
            detach("it was made by a newer version of the game", true, false);
        }
        return false;
    }
    // Only now, with the check done, may a copy in memory try the file again.
    afterUnit();
    return c != TableCheck::Failed;
}

void Database::checkpoint() {
    if (!db_ || transactionDepth_ > 0 || ownWork_ > 0) return;
    if (mode_ == Mode::Detached && mayWriteBack_) writeBack();
    if (mode_ != Mode::File) return;
    // TRUNCATE: everything into the main file, synced, and the journal emptied.
    const std::uint64_t watch = FileWatch::serial();
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        log("storage: checkpoint of %s failed (%s); what is committed stays in its journal", path_.c_str(),
            reasonFor(rc, watch).c_str());
        return;
    }
    journalFrames_ = 0;
    // The first commit into an emptied journal writes its header and syncs it. Made here, by a
    // write that changes nothing, that sync falls with this checkpoint's, not on the next commit
    // (a kill's, perhaps).
    const std::string mark = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    sqlite3_exec(db_, mark.c_str(), nullptr, nullptr, nullptr);
}

void Database::noteResult(int resultCode, std::uint64_t watchSerial) {
    lastFailure_ = resultCode;
    lastFailureSerial_ = watchSerial;
    ++generation_;
    if (opening_) return;  // the open itself decides what to do with the file
    const int primary = classify(resultCode, watchSerial) & 0xff;
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && mode_ == Mode::File) damaged_ = true;
}

void Database::recoverIfDamaged() {
    if (!damaged_ || transactionDepth_ > 0 || opening_ || ownWork_ > 0) return;
    damaged_ = false;
    // The file said it is damaged while in use; it is moved aside only if a fresh, clean read agrees.
    log("storage: %s answered that it is damaged; checking it again", path_.c_str());
    const std::string path = path_;
    closeHandle();
    endUnit();
    openFile(path);
}

}  // namespace engine
