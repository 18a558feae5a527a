#include "engine/storage/Database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/Statement.h"
#include "engine/storage/Transaction.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr const char* kInMemory = ":memory:";
// The side files SQLite keeps next to a WAL database; they move with it.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm"};
// Enough for the largest unit the game makes (the campaign restart) without growing.
constexpr std::size_t kUnitLogReserve = 16 * 1024;
// A save held by another program is waited for this long before the game plays on without it;
// short, since the wait may fall within a frame.
constexpr int kBusyWaitMs = 500;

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

std::string describe(int resultCode) {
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

using ColumnRow = std::tuple<int, std::string, std::string, int, std::string, int>;

// The unit record: for each statement its text and its parameters, as plain bytes.
template <class T>
void put(std::string& log, const T& value) {
    log.append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <class T>
bool take(const std::string& log, std::size_t& at, T& value) {
    if (at + sizeof value > log.size()) return false;
    std::memcpy(&value, log.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

}  // namespace

Database& Database::getInstance() {
    // Lives for the process; never destroyed, so late users at exit still find it.
    static Database* instance = new Database();
    return *instance;
}

Database::Database() {
    unitLog_.reserve(kUnitLogReserve);
}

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
    mode_ = Mode::Closed;
    path_.clear();
    transactionDepth_ = 0;
    damaged_ = false;
    problem_.clear();
    mayWriteBack_ = false;
    lastWriteBackError_.clear();
    endUnit();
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

void Database::configure(sqlite3* db) {
    sqlite3_busy_timeout(db, kBusyWaitMs);
    sqlite3_extended_result_codes(db, 1);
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

Database::Verdict Database::verdictOf(const Statement& failed, const char* what) const {
    const int rc = failed.errorCode();
    std::string why = failed.errorMessage().empty() ? what : failed.errorMessage();
    if (isPassingFault(rc)) return {Verdict::Fault, describe(rc)};
    return {Verdict::Damaged, why};
}

Database::Verdict Database::openAndCheck(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return {Verdict::Fault, "a folder stands where the save file belongs"};
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A file that cannot even be opened says nothing about its contents.
        std::string why =
            rc == SQLITE_CANTOPEN && !exists(path) ? "the save folder cannot be written" : describe(rc);
        closeHandle();
        return {Verdict::Fault, why};
    }
    configure(db_);
    Verdict v = checkFile();
    if (v.kind != Verdict::Ok) closeHandle();
    return v;
}

Database::Verdict Database::checkFile() {
    // Only reads until the file is known to be ours and current: a stranger's file, or a newer
    // version's, is kept exactly as it was. integrity_check, not quick_check: only it sees a
    // damaged index.
    {
        Statement s(*this, "PRAGMA integrity_check");
        if (!s.step()) return verdictOf(s, "integrity check failed");
        std::string verdict = s.columnText(0);
        if (verdict != "ok") return {Verdict::Damaged, "integrity check: " + verdict};
    }
    int appId = 0;
    int version = 0;
    int tables = 0;
    {
        Statement s(*this, "PRAGMA application_id");
        if (!s.step()) return verdictOf(s, "no application id");
        appId = s.columnInt(0);
    }
    {
        Statement s(*this, "PRAGMA user_version");
        if (!s.step()) return verdictOf(s, "no version");
        version = s.columnInt(0);
    }
    {
        Statement s(*this, "SELECT count(*) FROM sqlite_master WHERE type='table'");
        if (!s.step()) return verdictOf(s, "cannot list its tables");
        tables = s.columnInt(0);
    }
    if (appId == 0 && tables > 0) return {Verdict::Foreign, "it holds another program's tables"};
    if (appId != 0 && appId != kApplicationId) return {Verdict::Foreign, "it belongs to another program"};
    if (version > kSchemaVersion)
        return {Verdict::Newer, "version " + std::to_string(version) + ", this game knows up to " +
                                    std::to_string(kSchemaVersion)};
    for (const TableSpec& table : tables_) {
        TableCheck c = checkTable(table, false);
        if (c == TableCheck::Differs)
            return {Verdict::Newer, "its table " + table.name + " has other columns"};
        if (c == TableCheck::Failed) return {Verdict::Damaged, "cannot read its table " + table.name};
    }

    {
        Statement s(*this, "PRAGMA journal_mode=WAL");
        if (!s.step()) return verdictOf(s, "no journal mode");
        // A read-only file answers with the mode it has and cannot change.
        if (s.columnText(0) != "wal")
            return {Verdict::Fault, sqlite3_db_readonly(db_, "main") == 1 ? describe(SQLITE_READONLY)
                                                                          : "cannot use a WAL journal"};
    }
    // NORMAL under WAL loses nothing when the process dies; only a power cut can undo the commits
    // since the last checkpoint, and even then the file stays consistent. FULL would fsync on every
    // kill's coins.
    {
        Statement s(*this, "PRAGMA synchronous=NORMAL");
        if (!s.run()) return verdictOf(s, "cannot set the sync mode");
    }
    std::string why;
    int rc = 0;
    if (!createTables(&why, &rc)) {
        if (isPassingFault(rc)) return {Verdict::Fault, describe(rc)};
        return {Verdict::Damaged, why};
    }
    return {};
}

Database::TableCheck Database::checkTable(const TableSpec& table, bool createMissing) {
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
    // Compare the stored table with one made from our definition, column by column.
    std::string probe = "CREATE TEMP TABLE engine_schema_probe " + table.columns;
    if (!run(probe.c_str())) return TableCheck::Failed;
    auto columnsOf = [this](const std::string& name, const char* schema) {
        std::vector<ColumnRow> rows;
        Statement s(*this,
                    "SELECT cid, name, type, \"notnull\", ifnull(dflt_value, ''), pk "
                    "FROM pragma_table_info(?1, ?2)");
        s.bindText(1, name);
        s.bindText(2, schema);
        while (s.step())
            rows.emplace_back(s.columnInt(0), s.columnText(1), s.columnText(2), s.columnInt(3),
                              s.columnText(4), s.columnInt(5));
        return rows;
    };
    bool same = columnsOf(table.name, "main") == columnsOf("engine_schema_probe", "temp");
    run("DROP TABLE temp.engine_schema_probe");
    return same ? TableCheck::Matches : TableCheck::Differs;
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
    for (const TableSpec& table : tables_) {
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

    std::string aside = brokenName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        // It cannot be moved (a read-only folder): it stays where it is, untouched, and what can be
        // read of it is played on in memory.
        log("storage: %s cannot be read (%s) and cannot be moved aside (%s)", path.c_str(), why.c_str(),
            ec.message().c_str());
        detach("the save is damaged and its folder cannot be written", false, false);
        std::string kept = salvage(path);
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
    std::string kept = salvage(aside);
    log("storage: salvaged from %s: %s", aside.c_str(), kept.c_str());
    notify("Your save was damaged. What could be read was kept: " + kept + ".");
}

std::string Database::salvage(const std::string& from) {
    // Read from a copy, so the kept file stays byte for byte as it was found (opening a WAL file
    // may write to it). Without room for a copy, the file is read as it stands, without its WAL.
    const std::string scratch = from + ".salvage";
    std::error_code ec;
    bool copied = fs::copy_file(from, scratch, fs::copy_options::overwrite_existing, ec);
    if (copied && exists(from + "-wal"))
        fs::copy_file(from + "-wal", scratch + "-wal", fs::copy_options::overwrite_existing, ec);
    sqlite3* src = nullptr;
    int rc = copied ? sqlite3_open_v2(scratch.c_str(), &src, SQLITE_OPEN_READWRITE, nullptr)
                    : sqlite3_open_v2(("file:" + from + "?immutable=1").c_str(), &src,
                                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::string report;
    auto cleanUp = [&] {
        if (src) sqlite3_close_v2(src);
        if (copied)
            for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(scratch + suffix, ec);
    };
    if (rc != SQLITE_OK) {
        cleanUp();
        return "nothing (it cannot be opened at all)";
    }
    sqlite3_extended_result_codes(src, 1);

    Transaction t(*this);
    for (const TableSpec& table : tables_) {
        // The columns of our table, read one row at a time by rowid, so a bad page loses only the
        // rows on it: after a failed read the scan jumps ahead and tries again.
        std::vector<std::string> columns;
        {
            Statement s(*this, "SELECT name FROM pragma_table_info(?1)");
            s.bindText(1, table.name);
            while (s.step()) columns.push_back(s.columnText(0));
        }
        if (columns.empty()) continue;
        std::string list, marks;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            list += (i ? ", \"" : "\"") + columns[i] + "\"";
            marks += i ? ", ?" : "?";
        }
        const std::string select =
            "SELECT rowid, " + list + " FROM \"" + table.name + "\" WHERE rowid > ?1 ORDER BY rowid LIMIT 1";
        const std::string insert =
            "INSERT OR REPLACE INTO " + table.name + " (" + list + ") VALUES (" + marks + ")";
        sqlite3_stmt* read = nullptr;
        if (sqlite3_prepare_v2(src, select.c_str(), -1, &read, nullptr) != SQLITE_OK) {
            report += (report.empty() ? "" : "; ") + table.name + " lost";
            sqlite3_finalize(read);
            continue;
        }
        int kept = 0;
        int failures = 0;
        bool gaps = false;
        sqlite3_int64 after = INT64_MIN;
        for (int guard = 0; guard < 1000000 && failures < 64; ++guard) {
            sqlite3_reset(read);
            sqlite3_bind_int64(read, 1, after);
            int step = sqlite3_step(read);
            if (step == SQLITE_DONE) break;
            if (step != SQLITE_ROW) {
                // Past the damage: try the rowids after it, further each time.
                gaps = true;
                ++failures;
                after = after == INT64_MIN ? 0 : after + (sqlite3_int64{1} << std::min(failures, 40));
                continue;
            }
            after = sqlite3_column_int64(read, 0);
            Statement w(*this, insert.c_str());
            if (!w.ok()) break;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const int col = static_cast<int>(i) + 1;
                const int idx = col;
                switch (sqlite3_column_type(read, col)) {
                    case SQLITE_INTEGER: w.bindInt64(idx, sqlite3_column_int64(read, col)); break;
                    case SQLITE_FLOAT: w.bindDouble(idx, sqlite3_column_double(read, col)); break;
                    case SQLITE_NULL: w.bindNull(idx); break;
                    default: {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read, col));
                        // A view of the row: valid until `read` steps again, after this write.
                        w.bindText(idx, text ? std::string_view(text, static_cast<std::size_t>(
                                                                          sqlite3_column_bytes(read, col)))
                                             : std::string_view());
                    }
                }
            }
            if (w.run()) ++kept;
        }
        sqlite3_finalize(read);
        report += (report.empty() ? "" : "; ") + table.name + " " + std::to_string(kept) + " rows" +
                  (gaps ? " (some unreadable rows lost)" : "");
    }
    t.commit();
    cleanUp();
    return report.empty() ? "nothing" : report;
}

// --- playing on in memory --------------------------------------------------------------------------

Database::Fingerprint Database::fingerprintOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_ino};
}

int Database::loadCopy(sqlite3* memory) {
    auto copyFrom = [memory](sqlite3* from) {
        sqlite3_backup* b = sqlite3_backup_init(memory, "main", from, "main");
        const bool done = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        if (b) sqlite3_backup_finish(b);
        return done;
    };
    if (db_) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (copyFrom(db_)) return 2;
    }
    std::error_code ec;
    if (!exists(path_) || fs::is_directory(path_, ec)) return 0;
    auto tryOpen = [&](const std::string& name, int flags) {
        sqlite3* reader = nullptr;
        bool done = false;
        if (sqlite3_open_v2(name.c_str(), &reader, flags, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(reader, kBusyWaitMs);
            done = copyFrom(reader);
        }
        sqlite3_close(reader);
        return done;
    };
    if (tryOpen(path_, SQLITE_OPEN_READONLY)) return 2;
    // Where even reading needs a journal file that cannot be made (a read-only folder): the main
    // file alone, which is all of it when there is no journal beside it.
    if (tryOpen("file:" + path_ + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI))
        return exists(path_ + "-wal") ? 1 : 2;
    return 0;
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
    const int loaded = load ? loadCopy(memory) : 0;
    if (load && loaded == 0 && exists(path_))
        log("storage: cannot read %s either; this run starts from nothing and leaves the file alone",
            path_.c_str());
    if (loaded == 1) log("storage: read %s without its journal; the file is left as it is", path_.c_str());
    closeHandle();
    db_ = memory;
    mode_ = Mode::Detached;
    // Writing the copy back is safe only when it holds everything the file held (or there was
    // nothing there to lose).
    loadedFrom_ = fingerprintOf(path_);
    mayWriteBack_ = mayWriteBack && (loaded == 2 || !loadedFrom_.exists);
    opening_ = true;
    std::string ignored;
    createTables(&ignored);
    opening_ = false;
    raiseProblem(why);
}

void Database::raiseProblem(const std::string& why) {
    const bool fresh = problem_.empty();
    problem_ = why;
    log("storage: cannot save to %s (%s); playing on in memory%s", path_.c_str(), why.c_str(),
        mayWriteBack_ ? ", trying again after each change" : "; the file is left as it is");
    if (fresh) notify(kNoticePrefix + why + ".");
}

void Database::notify(const std::string& notice) {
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
    if (mode_ != Mode::Detached || !mayWriteBack_ || transactionDepth_ > 0 || opening_) return;
    writeBack();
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
    int rc = sqlite3_open_v2(path_.c_str(), &file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
        error = describe(rc);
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
    unitLog_.clear();
    logIncomplete_ = false;
    recording_ = mode_ == Mode::File;
}

void Database::endUnit() {
    recording_ = false;
    unitLog_.clear();
}

bool Database::recordStatement(const Statement& s, const char* sql) {
    if (!recording_ || !sql) return false;
    // Reads change nothing; replaying them is not needed.
    if (sqlite3_stmt_readonly(s.stmt_) && std::strncmp(sql, "SELECT", 6) == 0) return false;
    if (!s.keptAll_) logIncomplete_ = true;
    const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(sql));
    put(unitLog_, length);
    unitLog_.append(sql, length);
    const unsigned char count =
        static_cast<unsigned char>(std::min(sqlite3_bind_parameter_count(s.stmt_), Statement::kKeptBindings));
    put(unitLog_, count);
    for (unsigned char i = 0; i < count; ++i) {
        const Statement::Binding& b = s.bindings_[i];
        put(unitLog_, static_cast<unsigned char>(b.type));
        if (b.type == Statement::Binding::Int) put(unitLog_, b.i);
        if (b.type == Statement::Binding::Double) put(unitLog_, b.d);
        if (b.type == Statement::Binding::Text) {
            put(unitLog_, static_cast<std::uint32_t>(b.text.size()));
            unitLog_.append(b.text.data(), b.text.size());
        }
    }
    return true;
}

bool Database::replayUnit(bool skipLast) {
    // Offsets of the entries first, so the last one can be left for its statement to run itself.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < unitLog_.size();) {
        starts.push_back(at);
        std::uint32_t length = 0;
        unsigned char count = 0;
        if (!take(unitLog_, at, length)) return false;
        at += length;
        if (!take(unitLog_, at, count)) return false;
        for (unsigned char i = 0; i < count; ++i) {
            unsigned char type = 0;
            if (!take(unitLog_, at, type)) return false;
            if (type == Statement::Binding::Int || type == Statement::Binding::Double) at += 8;
            if (type == Statement::Binding::Text) {
                std::uint32_t n = 0;
                if (!take(unitLog_, at, n)) return false;
                at += n;
            }
        }
    }
    const std::size_t entries = starts.size() - (skipLast && !starts.empty() ? 1 : 0);
    for (std::size_t e = 0; e < entries; ++e) {
        std::size_t at = starts[e];
        std::uint32_t length = 0;
        unsigned char count = 0;
        take(unitLog_, at, length);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, unitLog_.data() + at, static_cast<int>(length), &stmt, nullptr) !=
            SQLITE_OK)
            return false;
        at += length;
        take(unitLog_, at, count);
        for (int i = 1; i <= count; ++i) {
            unsigned char type = 0;
            take(unitLog_, at, type);
            if (type == Statement::Binding::Int) {
                std::int64_t v = 0;
                take(unitLog_, at, v);
                sqlite3_bind_int64(stmt, i, v);
            } else if (type == Statement::Binding::Double) {
                double v = 0;
                take(unitLog_, at, v);
                sqlite3_bind_double(stmt, i, v);
            } else if (type == Statement::Binding::Text) {
                std::uint32_t n = 0;
                take(unitLog_, at, n);
                sqlite3_bind_text(stmt, i, unitLog_.data() + at, static_cast<int>(n), SQLITE_TRANSIENT);
                at += n;
            }
        }
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return false;
    }
    return true;
}

bool Database::failOver(int resultCode, bool failedIsRecorded) {
    if (mode_ != Mode::File || opening_) return false;
    const bool inUnit = recording_;
    if (inUnit && logIncomplete_) {
        // The unit cannot be carried over: it fails as it would have, later ones go to memory.
        detach(describe(resultCode), true, true);
        return false;
    }
    detach(describe(resultCode), true, true);
    if (mode_ != Mode::Detached) return false;
    if (!inUnit) return true;
    const bool replayed = replayUnit(failedIsRecorded);
    recording_ = false;
    if (!replayed) log("storage: the change under way could not be carried into memory");
    return replayed;
}

// --- the rest --------------------------------------------------------------------------------------

bool Database::ensureTable(const std::string& name, const std::string& columns) {
    bool known = false;
    for (TableSpec& t : tables_) {
        if (t.name == name) {
            t.columns = columns;
            known = true;
        }
    }
    if (!known) tables_.push_back({name, columns});
    // Not open yet: the table is made when the connection opens, at whatever path it is given.
    if (!db_) return true;
    recoverIfDamaged();
    if (!db_) return false;
    TableCheck c = checkTable({name, columns}, true);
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
    return c != TableCheck::Failed;
}

void Database::checkpoint() {
    if (!db_) return;
    if (mode_ == Mode::Detached && mayWriteBack_ && transactionDepth_ == 0) writeBack();
    if (mode_ != Mode::File) return;
    // TRUNCATE: everything into the main file, synced, and the journal emptied.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) log("storage: checkpoint of %s failed (%s)", path_.c_str(), sqlite3_errstr(rc));
}

void Database::noteResult(int resultCode) {
    lastFailure_ = resultCode;
    ++generation_;
    if (opening_) return;  // the open itself decides what to do with the file
    int primary = resultCode & 0xff;
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && mode_ == Mode::File) damaged_ = true;
}

void Database::recoverIfDamaged() {
    if (!damaged_ || transactionDepth_ > 0 || opening_) return;
    moveAsideAndReopen("it was found damaged while in use");
}

}  // namespace engine
