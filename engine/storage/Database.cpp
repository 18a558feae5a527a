#include "engine/storage/Database.h"

#include <sqlite3.h>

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

using ColumnRow = std::tuple<int, std::string, std::string, int, std::string, int>;

}  // namespace

Database& Database::getInstance() {
    // Lives for the process; never destroyed, so late users at exit still find it.
    static Database* instance = new Database();
    return *instance;
}

Database::~Database() {
    close();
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
    if (!db_) return;
    closeHandle();
    path_.clear();
    transactionDepth_ = 0;
    damaged_ = false;
}

sqlite3* Database::handle() {
    if (!db_ && !opening_) openDefault();
    return db_;
}

void Database::closeHandle() {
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

bool Database::openInMemory() {
    opening_ = true;
    int rc = sqlite3_open_v2(kInMemory, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        log("storage: cannot open even an in-memory database (%s)", sqlite3_errstr(rc));
        closeHandle();
        opening_ = false;
        return false;
    }
    path_ = kInMemory;
    std::string why;
    createTables(&why);
    opening_ = false;
    return true;
}

bool Database::openFile(const std::string& path) {
    opening_ = true;
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        closeHandle();
        opening_ = false;
        if (exists(path)) {
            path_ = path;
            moveAsideAndReopen(why);
            return db_ != nullptr;
        }
        // Nothing there to keep: the folder itself is the problem.
        log("storage: cannot open %s (%s); this run keeps its data in memory only", path.c_str(),
            why.c_str());
        return openInMemory();
    }
    path_ = path;
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_extended_result_codes(db_, 1);

    std::string why = checkReadable();
    if (why.empty()) createTables(&why);
    opening_ = false;
    if (!why.empty()) {
        moveAsideAndReopen(why);
        return db_ != nullptr;
    }
    return true;
}

std::string Database::checkReadable() {
    // Only reads until the file is known to be ours: a stranger's file is kept exactly as it was.
    {
        Statement s(*this, "PRAGMA quick_check");
        if (!s.step()) return s.errorMessage().empty() ? "integrity check failed" : s.errorMessage();
        std::string verdict = s.columnText(0);
        if (verdict != "ok") return "integrity check: " + verdict;
    }
    int appId = 0;
    {
        Statement s(*this, "PRAGMA application_id");
        if (!s.step()) return s.errorMessage();
        appId = s.columnInt(0);
    }
    int tables = 0;
    {
        Statement s(*this, "SELECT count(*) FROM sqlite_master WHERE type='table'");
        if (!s.step()) return s.errorMessage();
        tables = s.columnInt(0);
    }
    if (appId == 0 && tables > 0) return "it holds another program's tables";
    if (appId != 0 && appId != kApplicationId) return "it belongs to another program";
    for (const TableSpec& table : tables_) {
        TableCheck c = checkTable(table, false);
        if (c == TableCheck::Differs) return "its table " + table.name + " has other columns";
        if (c == TableCheck::Failed) return "cannot read its table " + table.name;
    }

    {
        Statement s(*this, "PRAGMA journal_mode=WAL");
        if (!s.step()) return s.errorMessage().empty() ? "no journal mode" : s.errorMessage();
        if (s.columnText(0) != "wal") return "cannot use a WAL journal";
    }
    // NORMAL under WAL loses nothing when the process dies; only a power cut can undo the last
    // commits, and even then the file stays consistent. FULL would fsync on every kill's coins.
    if (!run("PRAGMA synchronous=NORMAL")) return "cannot set the sync mode";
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

bool Database::createTables(std::string* why) {
    Transaction t(*this);
    if (!t.ok()) {
        *why = "cannot begin a transaction";
        return false;
    }
    // A fresh file is marked as ours, so a later open can tell it from a stranger's database.
    std::string mark = "PRAGMA application_id=" + std::to_string(kApplicationId);
    if (!run(mark.c_str())) {
        *why = "cannot mark the file";
        return false;
    }
    for (const TableSpec& table : tables_) {
        TableCheck c = checkTable(table, true);
        if (c == TableCheck::Differs) {
            *why = "its table " + table.name + " has other columns";
            return false;
        }
        if (c == TableCheck::Failed) {
            *why = "cannot set up its table " + table.name;
            return false;
        }
    }
    if (!t.commit()) {
        *why = "cannot commit its tables";
        return false;
    }
    return true;
}

std::string Database::brokenName(const std::string& path) {
    for (int n = 1;; ++n) {
        std::string candidate = path + ".broken-" + std::to_string(n);
        bool taken = exists(candidate);
        for (const char* suffix : kSideSuffixes) taken = taken || exists(candidate + suffix);
        if (!taken) return candidate;
    }
}

void Database::moveAsideAndReopen(const std::string& reason) {
    // SQLite's integrity report runs over many lines; the log gets one.
    std::string why;
    for (char c : reason) {
        if (why.size() >= 160) {
            why += "...";
            break;
        }
        why += (c == '\n' || c == '\r') ? ' ' : c;
    }
    std::string path = path_;
    closeHandle();
    path_.clear();
    transactionDepth_ = 0;
    damaged_ = false;
    if (path.empty() || path == kInMemory) {
        openInMemory();
        return;
    }

    std::string aside = brokenName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        log("storage: %s cannot be read (%s) and cannot be moved aside (%s); this run keeps its data in "
            "memory only",
            path.c_str(), why.c_str(), ec.message().c_str());
        openInMemory();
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
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string again;
    if (rc == SQLITE_OK) {
        path_ = path;
        sqlite3_busy_timeout(db_, 2000);
        sqlite3_extended_result_codes(db_, 1);
        again = checkReadable();
        if (again.empty()) createTables(&again);
    } else {
        again = sqlite3_errstr(rc);
    }
    opening_ = false;
    if (!again.empty()) {
        log("storage: cannot start a fresh %s (%s); this run keeps its data in memory only", path.c_str(),
            again.c_str());
        closeHandle();
        path_.clear();
        openInMemory();
    }
}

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
        if (transactionDepth_ > 0) {
            // Never pull the file away under an open transaction; the owner retries after it.
            damaged_ = true;
            return false;
        }
        moveAsideAndReopen("its table " + name + " has other columns");
        return db_ != nullptr;
    }
    return c != TableCheck::Failed;
}

void Database::checkpoint() {
    if (!db_ || path_ == kInMemory) return;
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void Database::noteResult(int resultCode) {
    if (opening_) return;  // the open itself decides what to do with the file
    int primary = resultCode & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) damaged_ = true;
}

void Database::recoverIfDamaged() {
    if (!damaged_ || transactionDepth_ > 0 || opening_) return;
    moveAsideAndReopen("it was found damaged while in use");
}

}  // namespace engine
