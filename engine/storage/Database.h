#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The game's one SQLite connection: settings, store balances and level completion each keep their
// own tables in it. WAL journal, prepared statements only, every change its own transaction.
//
// A file that cannot be opened or read (not a database, corrupt, someone else's schema) is renamed
// to "<name>.broken-<n>" with one log line and a fresh database is started in its place: the game
// never crashes on its own files, and never deletes one.
//
// Owners prepare their statements per call rather than keeping them, so the connection can be
// reopened (a damaged file replaced, a test pointing it at a fresh folder) without anyone noticing.
// The connection keeps the prepared forms itself, in a small table keyed by the address of the SQL
// text (and checked against the text), so a statement run every kill is not parsed every kill; the
// table is emptied whenever the connection goes. Like the connection, it is the main thread's.
class Database {
public:
    // The process-wide connection. It opens lazily on first use at openDefault()'s path.
    static Database& getInstance();

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or creates) the file; closes any connection held before. False only when even the
    // fallback to an in-memory database failed.
    bool open(const std::string& path);
    // FileUtils' writable path + defaultFileName(); in memory, with a log line, when no writable path
    // is set.
    bool openDefault();
    // The file name openDefault() uses inside the writable folder; the game sets its own at launch.
    static void setDefaultFileName(const std::string& name) { defaultFileName_ = name; }
    static const std::string& defaultFileName() { return defaultFileName_; }
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // The file in use; ":memory:" for the in-memory fallback; empty when closed.
    const std::string& path() const { return path_; }

    // Declares one table that an owner needs, as its column list ("(key TEXT PRIMARY KEY, ...)").
    // It is created when missing, now if open and after every later open. A table of that name with other
    // columns means the file is not ours: it is moved aside and a fresh database started.
    bool ensureTable(const std::string& name, const std::string& columns);

    // The raw handle for Statement and Transaction; opens the default database when none is open.
    sqlite3* handle();

    // Copies what the WAL holds into the main file, without waiting for anybody. Cheap; called when
    // the app goes to the background.
    void checkpoint();

    // Statement reports its step errors here: a corrupt or foreign file found while running is
    // moved aside at the next transaction boundary.
    void noteResult(int resultCode);
    // Moves a file found damaged aside; only between transactions. Statement and Transaction call it.
    void recoverIfDamaged();
    int transactionDepth() const { return transactionDepth_; }
    // True while a file is being checked; failures then are reported once, by the open.
    bool isOpening() const { return opening_; }

    // The name a damaged file gets: "<path>.broken-<n>", n the first number not yet taken.
    static std::string brokenName(const std::string& path);

    // The application id written into every database of ours ('KOBR').
    static constexpr int kApplicationId = 0x4B4F4252;

    // How many prepared statements the connection keeps for reuse.
    static constexpr int kCachedStatements = 32;

private:
    friend class Transaction;
    friend class Statement;

    struct CachedStatement {
        const char* key = nullptr;  // where the SQL text was when it was prepared
        sqlite3_stmt* stmt = nullptr;
        std::uint64_t lastUse = 0;
        bool inUse = false;
    };

    struct TableSpec {
        std::string name;
        std::string columns;
    };
    enum class TableCheck { Created, Matches, Differs, Failed };

    bool openFile(const std::string& path);
    // Empty when the file is usable, else why not.
    std::string checkReadable();
    TableCheck checkTable(const TableSpec& table, bool createMissing);
    bool createTables(std::string* why);
    void moveAsideAndReopen(const std::string& why);
    bool openInMemory();
    bool run(const char* sql);
    // Statement's side of the table: a prepared statement for sql (reused when one is kept and
    // free), its slot in the table or -1 for one prepared just for this use; SQLite's result code.
    int acquireStatement(const char* sql, sqlite3_stmt** stmt, int* slot);
    // Hands a statement back: kept ones are reset for their next user, the others finalised.
    void releaseStatement(sqlite3_stmt* stmt, int slot);
    // Before the connection closes: finalises what is kept; statements still in use are finalised by
    // their Statement.
    void dropCachedStatements();
    void closeHandle();

    sqlite3* db_ = nullptr;
    std::string path_;
    std::vector<TableSpec> tables_;
    int transactionDepth_ = 0;
    bool damaged_ = false;
    bool opening_ = false;
    std::array<CachedStatement, kCachedStatements> cache_{};
    std::uint64_t useClock_ = 0;
    static inline std::string defaultFileName_ = "game.db";
};

}  // namespace engine
