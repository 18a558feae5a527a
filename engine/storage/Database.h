#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/storage/SaveLock.h"
#include "engine/storage/UnitRecord.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Statement;

// The game's one SQLite connection: settings, store balances and level completion each keep their
// own tables in it. WAL journal, prepared statements only; a unit of change is a Transaction.
//
// What can go wrong with the file is told apart (docs/persistence.md has the whole story):
// - A passing fault (full disk, read-only file or folder, busy, an I/O error, reading included) is
//   never damage. What met it is tried again on the file first; when that fails too, the file is
//   left exactly as it is and the game plays on in a copy in memory, taken through SQLite with its
//   journal, that holds what the file held plus every change since; the copy is written back after
//   each later unit of change (and at the next launch the file is simply opened again). A unit that
//   meets the fault half-way is carried over whole, so the caller never sees the fault.
// - A damaged file (not a database, or failing integrity_check on a read the disk did not fail,
//   twice) is moved aside to "<name>.broken-<n>" (never deleted), and every row of every table that
//   can still be read from it is carried into a fresh one.
// - A save from a newer version (a higher user_version, or our tables with columns we do not know)
//   is never changed: it is read into memory and this run saves nothing.
// - A save another copy of the game has open (its SaveLock) is read into memory and this run saves
//   nothing, so two games never write over each other's progress.
// Each of these tells the player once, through the notice handler, and the log says it too.
//
// Owners prepare their statements per call rather than keeping them, so the connection can be
// swapped (a damaged file replaced, a copy in memory taken over) without anyone noticing. The
// connection keeps the prepared forms itself, keyed by the address of the SQL text (and checked
// against the text), so a statement run every kill is not parsed every kill. Main thread only.
class Database {
public:
    // The process-wide connection. It opens lazily on first use at openDefault()'s path.
    static Database& getInstance();

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or creates) the file; closes any connection held before. False only when even a
    // database in memory could not be made.
    bool open(const std::string& path);
    // FileUtils' writable path + defaultFileName(); in memory, with a log line, when no writable path
    // is set.
    bool openDefault();
    // The file name openDefault() uses inside the writable folder; the game sets its own at launch.
    static void setDefaultFileName(const std::string& name) { defaultFileName_ = name; }
    static const std::string& defaultFileName() { return defaultFileName_; }
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // The save file ("" or ":memory:" when there is none), also while the game plays on in memory.
    const std::string& path() const { return path_; }
    // True while changes reach the file.
    bool isSaving() const { return mode_ == Mode::File; }
    // Why changes do not reach the file; empty while they do.
    const std::string& saveProblem() const { return problem_; }

    // What the player is told, once per episode: "Progress cannot be saved: ..." when saving stops,
    // or what was kept of a damaged save. A notice raised before a handler is set waits for it.
    using NoticeHandler = std::function<void(const std::string& notice)>;
    void setNoticeHandler(NoticeHandler handler);

    // Declares one table that an owner needs, as its column list ("(key TEXT PRIMARY KEY, ...)").
    // It is created when missing, now if open and after every later open. Our table with columns
    // this version does not know means a newer save: it is kept as it is and nothing is saved.
    bool ensureTable(const std::string& name, const std::string& columns);

    // The raw handle for Statement and Transaction; opens the default database when none is open.
    sqlite3* handle();

    // Makes what has been committed survive a power cut: retries a save that could not be written,
    // then folds the journal into the main file and syncs it. After a battle's end and a purchase,
    // when the app goes to the background, and at exit; never within a unit.
    void checkpoint();

    // Statement reports its step errors here, with FileWatch's serial from before the step: a file
    // found corrupt on a read the disk did not fail is checked again at the next transaction
    // boundary, and moved aside if a second read agrees.
    void noteResult(int resultCode, std::uint64_t watchSerial);
    // A step's result as the database sees it: "malformed" after a read the disk failed is an I/O
    // error, a passing fault.
    static int classify(int resultCode, std::uint64_t watchSerial);
    // Checks a file found damaged again and moves it aside if it is; only between transactions.
    // Statement and Transaction call it.
    void recoverIfDamaged();
    int transactionDepth() const { return transactionDepth_; }
    // Moves on whenever the tables may hold other than what this connection's successful statements
    // left in them: a statement failed, a transaction was rolled back, or another connection took
    // over (an open or close, a damaged file replaced, the copy in memory taken or written back). An
    // owner that keeps what it read in memory reads it again once this has moved.
    std::uint64_t generation() const { return generation_; }
    // Rows the last statement that changed any changed (SQLite's changes()).
    int changes() const;
    // Counts the writes that reached a file (commits, and a copy in memory written back), so a
    // platform that keeps the save folder elsewhere as well (the browser) knows when to copy it.
    std::uint64_t commits() const { return commits_; }
    // Tells the player, as the database's own notices do (a copy of the save elsewhere failed).
    void notify(const std::string& notice);
    // True while a file is being checked; failures then are reported once, by the open.
    bool isOpening() const { return opening_; }

    // The name a damaged file gets: "<path>.broken-<n>", n the first number not yet taken.
    static std::string brokenName(const std::string& path);
    // Result codes that say nothing about the file itself: it is full, read-only, busy, out of reach.
    static bool isPassingFault(int resultCode);
    // What a failure means to the player ("the storage is full"), from the system's error behind it
    // when FileWatch saw one after `watchSerial`, else from SQLite's result code.
    static std::string reasonFor(int resultCode, std::uint64_t watchSerial);

    // The application id written into every database of ours ('KOBR').
    static constexpr int kApplicationId = 0x4B4F4252;
    // The layout of our files, in PRAGMA user_version. 0: the first files, without a version.
    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kNoticePrefix = "Progress cannot be saved: ";

    // How many prepared statements the connection keeps for reuse.
    static constexpr int kCachedStatements = 32;
    // The journal is folded into the file at the checkpoints the game asks for; only a journal this
    // long (frames of a page) is folded without being asked, after the unit that made it so.
    static constexpr int kJournalFramesWithoutCheckpoint = 20000;
    // What the player is told when another copy of the game has the save.
    static constexpr const char* kInUseReason = "the save is in use by another copy of the game";

private:
    friend class Transaction;
    friend class Statement;

    enum class Mode { Closed, File, Memory, Detached };
    // What the checks of an open found.
    struct Verdict {
        enum Kind { Ok, Fault, Damaged, Foreign, Newer } kind = Ok;
        std::string why;
    };
    // Which file stands at the path: the copy may replace only the file it was taken from (or
    // nothing, when there was none).
    struct Fingerprint {
        bool exists = false;
        ino_t inode = 0;
        bool operator==(const Fingerprint&) const = default;
    };

    struct CachedStatement {
        const char* key = nullptr;  // where the SQL text was when it was prepared
        sqlite3_stmt* stmt = nullptr;
        std::uint64_t lastUse = 0;
        bool inUse = false;
    };

    using ColumnRow = std::tuple<int, std::string, std::string, int, std::string, int>;
    struct KnownTable {
        std::string name;
        std::string columns;
        // What pragma table_info says of a table made from `columns`, worked out on a connection
        // of its own, so checking a table never writes to the save.
        std::vector<ColumnRow> expected;
        bool expectedKnown = false;
    };
    enum class TableCheck { Created, Matches, Differs, Failed };

    bool openFile(const std::string& path);
    // Opens and checks, trying again when a passing fault or a read the disk failed got in the way.
    Verdict openAndCheck(const std::string& path);
    Verdict openAndCheckOnce(const std::string& path);
    Verdict checkFile(std::uint64_t watchSerial);
    Verdict verdictOf(const Statement& failed, const char* what, std::uint64_t watchSerial) const;
    TableCheck checkTable(KnownTable& table, bool createMissing);
    static bool expectedColumns(KnownTable& table);
    // Creates what is missing and brings an older file up to kSchemaVersion, in one transaction.
    bool createTables(std::string* why, int* resultCode = nullptr);
    void configure(sqlite3* db);
    static int openConnection(const std::string& name, sqlite3** db, int flags);
    static int onCommit(void* self);
    bool openInMemory();
    bool run(const char* sql);

    // --- damaged files ---
    void moveAsideAndReopen(const std::string& why);

    // --- playing on in memory ---
    // Takes a copy of the file (when `load`) into memory and continues there; `mayWriteBack` says
    // whether that copy may later replace the file.
    void detach(const std::string& why, bool load, bool mayWriteBack);
    // After a unit of change while detached: tries to make the file hold the copy again.
    void afterUnit();
    bool writeBack();
    static Fingerprint fingerprintOf(const std::string& path);
    enum class Copy { Nothing, Whole, WithoutJournal };
    // Copies the save into `memory` through SQLite, its journal included; lets go of the
    // connection held (a fresh one reads when it cannot). WithoutJournal only when no connection
    // at all can read the journal: never written back.
    Copy loadCopy(sqlite3* memory);
    void raiseProblem(const std::string& why);
    // After a unit in the file: folds a journal grown long without a checkpoint.
    void foldLongJournal();

    // --- the record of the open unit, replayed into the copy if the file fails half-way ---
    void beginUnit();
    void endUnit();
    // Statement's side: appends one statement with its bindings; false when it cannot be kept.
    bool recordStatement(const Statement& s, const char* sql);
    // The file failed under a statement (rc, with FileWatch's serial from before its step). The
    // first attempt undoes the unit on the file and replays it there; the second moves to the copy
    // in memory and replays it into that. True when the statement may now run again.
    bool failOver(int resultCode, bool failedIsRecorded, std::uint64_t watchSerial, int attempt);
    // A fresh connection to the file in place of the one held; false (and the old one kept) when
    // none can be made.
    bool reconnect();

    // Statement's side of the table: a prepared statement for sql (reused when one is kept and
    // free), its slot in the table or -1 for one prepared just for this use; SQLite's result code.
    int acquireStatement(const char* sql, sqlite3_stmt** stmt, int* slot);
    // The text a statement was found under, to prepare it again on another connection.
    const char* keyOf(int slot) const;
    // Hands a statement back: kept ones are reset for their next user, the others finalised.
    void releaseStatement(sqlite3_stmt* stmt, int slot);
    // Before the connection closes: finalises what is kept; statements still in use are finalised by
    // their Statement.
    void dropCachedStatements();
    void closeHandle();

    sqlite3* db_ = nullptr;
    Mode mode_ = Mode::Closed;
    std::string path_;
    std::vector<KnownTable> tables_;
    int transactionDepth_ = 0;
    bool damaged_ = false;
    bool opening_ = false;
    // While the database's own work (a table's check, a salvage) runs, no write-back or checkpoint
    // may swap the connection under it.
    int ownWork_ = 0;
    int journalFrames_ = 0;  // in the journal after the last commit
    SaveLock lock_;
    int lastFailure_ = 0;                  // result code of the last statement that failed
    std::uint64_t lastFailureSerial_ = 0;  // FileWatch's serial from before that statement's step
    std::uint64_t generation_ = 1;
    std::uint64_t commits_ = 0;

    // Playing on in memory.
    std::string problem_;
    bool mayWriteBack_ = false;
    Fingerprint loadedFrom_{};  // the file the copy was taken from
    std::string lastWriteBackError_;
    NoticeHandler noticeHandler_;
    std::vector<std::string> pendingNotices_;

    UnitRecord unit_;

    std::array<CachedStatement, kCachedStatements> cache_{};
    std::uint64_t useClock_ = 0;
    static inline std::string defaultFileName_ = "game.db";
};

}  // namespace engine
