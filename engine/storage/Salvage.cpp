/*
 * Carries what can still be read of a damaged database file into an open Database and returns a
 * line of text saying what was kept. salvageInto works on a scratch copy, lists the tables from
 * the file's schema, or from the names given when that is unreadable, and settles for each which
 * columns to take. copyRows then moves the rows, reading through a plain SQLite handle and writing
 * through Statement. Tables that are not ours are made again from their own SQL, and their indexes
 * follow once the rows are in. All writing happens inside one Transaction.
 */
#include "engine/storage/Salvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <string_view>

#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"
#include "engine/storage/Transaction.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Table and column names cannot be bound as parameters, so they are quoted into the SQL text, with
// inner quotes doubled: a"b becomes "a""b".
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct FoundTable {
    std::string name;
    std::string sql;  // its CREATE TABLE; empty when the file's schema could not be read
};

// Empty when the table does not exist or the schema cannot be read; callers treat both alike. The
// name is bound as a value here, so it needs no quoting.
std::vector<std::string> columnsOf(sqlite3* db, const std::string& table) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    }
    sqlite3_finalize(s);
    return out;
}

std::vector<std::string> columnsOf(Database& db, const std::string& table) {
    std::vector<std::string> out;
    Statement s(db, "SELECT name FROM pragma_table_info(?1)");
    s.bindText(1, table);
    while (s.step()) out.push_back(s.columnText(0));
    return out;
}

// The file's tables from its schema; false when the schema itself cannot be read.
bool tablesOf(sqlite3* src, std::vector<FoundTable>& out) {
    sqlite3_stmt* s = nullptr;
    // The underscore is escaped because LIKE would otherwise take it for any character and drop a
    // table named, say, "sqliteXdata". SQLite's internal tables are left out, since their names
    // are reserved and they cannot be created by hand.
    if (sqlite3_prepare_v2(src,
                           "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid",
                           -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                       reinterpret_cast<const char*>(sqlite3_column_text(s, 1))});
    sqlite3_finalize(s);
    // An error half-way through also gives false, though out then holds the tables read so far;
    // the caller clears them.
    return rc == SQLITE_DONE;
}

// The table options follow the column list's closing parenthesis.
bool withoutRowid(const std::string& createSql) {
    // Only letters are kept, in upper case, so spacing and case do not matter: ") without  rowid,
    // strict" becomes "WITHOUTROWIDSTRICT", which still matches. Empty SQL gives false, so such a
    // table is read by rowid.
    const std::size_t close = createSql.rfind(')');
    std::string options;
    for (std::size_t i = close == std::string::npos ? 0 : close; i < createSql.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(createSql[i])))
            options += static_cast<char>(std::toupper(static_cast<unsigned char>(createSql[i])));
    return options.find("WITHOUTROWID") != std::string::npos;
}

// gaps is set when reading fails, either at the prepare or at a row.
struct Copied {
    int kept = 0;
    bool gaps = false;
};

// Copies the rows of one table: by rowid, one at a time, jumping past what cannot be read; or, for
// a table without rowids, in one pass up to the first failure.
Copied copyRows(Database& into, sqlite3* src, const std::string& table,
                const std::vector<std::string>& columns, bool byRowid) {
    Copied out;
    std::string list, marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Both statements name the columns in the same order, so the two tables may order theirs
        // differently.
        list += (i ? ", " : "") + quoted(columns[i]);
        marks += i ? ", ?" : "?";
    }
    // Each row is a search of its own, so an unreadable one does not end the whole scan. The
    // rowid, or the 0 in its place, fills result column 0 and the data starts at 1 in both forms.
    const std::string select = byRowid ? "SELECT rowid, " + list + " FROM " + quoted(table) +
                                             " WHERE rowid > ?1 ORDER BY rowid LIMIT 1"
                                       : "SELECT 0, " + list + " FROM " + quoted(table);
    const std::string insert =
        "INSERT OR REPLACE INTO " + quoted(table) + " (" + list + ") VALUES (" + marks + ")";
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(src, select.c_str(), -1, &read, nullptr) != SQLITE_OK) {
        sqlite3_finalize(read);
        out.gaps = true;
        return out;
    }
    int failures = 0;
    // The lowest possible start, so that negative rowids are found too.
    sqlite3_int64 after = INT64_MIN;
    // Both limits make the loop end on a badly damaged file; failures counts over the whole table
    // and is not reset by a row that reads well.
    for (int guard = 0; guard < 1000000 && failures < 64; ++guard) {
        if (byRowid) {
            // SQLite refuses to bind a statement that has been stepped and not reset.
            sqlite3_reset(read);
            sqlite3_bind_int64(read, 1, after);
        }
        const int step = sqlite3_step(read);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) {
            out.gaps = true;
            // Without a rowid there is no key from which to search on past the damage.
            if (!byRowid) break;
            // Past the damage: try the rowids after it, further each time.
            ++failures;
            // A failure before any row was read goes on from 0. After rowid 100, the first failure
            // moves to 102, the next to 106, then 114; readable rows inside a jump are skipped as
            // well. The cap of 40 bounds the size of one jump.
            after = after == INT64_MIN ? 0 : after + (sqlite3_int64{1} << std::min(failures, 40));
            continue;
        }
        if (byRowid) after = sqlite3_column_int64(read, 0);
        Statement w(into, insert.c_str());
        if (!w.ok()) break;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Result columns count from 0 and parameters from 1, so with the data starting at
            // result column 1 one number serves both.
            const int col = static_cast<int>(i) + 1;
            // SQLite types each value, not the column, so the choice is made anew for every value
            // of every row.
            switch (sqlite3_column_type(read, col)) {
                case SQLITE_INTEGER: w.bindInt64(col, sqlite3_column_int64(read, col)); break;
                case SQLITE_FLOAT: w.bindDouble(col, sqlite3_column_double(read, col)); break;
                case SQLITE_NULL: w.bindNull(col); break;
                default: {
                    // The text is fetched before its length, because fetching may convert the
                    // value and sqlite3_column_bytes then counts the converted form.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read, col));
                    // A view of the row: valid until `read` steps again, after this write.
                    w.bindText(col, text ? std::string_view(text, static_cast<std::size_t>(
                                                                      sqlite3_column_bytes(read, col)))
                                         : std::string_view());
                }
            }
        }
        // A row that cannot be written is not counted, and the loop goes on with the next one.
        if (w.run()) ++out.kept;
    }
    sqlite3_finalize(read);
    return out;
}

}  // namespace

std::string salvageInto(Database& into, const std::string& from, const std::vector<std::string>& ours) {
    // Read from a copy, so the kept file stays byte for byte as it was found (opening a WAL file
    // may write to it). Without room for a copy, the file is read as it stands, without its WAL.
    const std::string scratch = from + ".salvage";
    // Passing ec makes the file calls report failure through it instead of throwing, so a failed
    // copy falls through to the second way of opening.
    std::error_code ec;
    const bool copied = fs::copy_file(from, scratch, fs::copy_options::overwrite_existing, ec);
    // SQLite finds a journal by its name, so the copy must be called scratch plus "-wal"; commits
    // not yet folded into the main file are read from it.
    if (copied && fs::exists(from + "-wal", ec))
        fs::copy_file(from + "-wal", scratch + "-wal", fs::copy_options::overwrite_existing, ec);
    sqlite3* src = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. On the
    // original file, immutable=1 makes SQLite skip locking and change checks.
    const int rc = copied ? sqlite3_open_v2(scratch.c_str(), &src, SQLITE_OPEN_READWRITE, nullptr)
                          : sqlite3_open_v2(("file:" + from + "?immutable=1").c_str(), &src,
                                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // Runs on both ways out. SQLite may hand back a handle even when opening failed, so src is
    // closed whenever it is set, and before the files under it are removed; the empty suffix is
    // the scratch file itself.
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

    std::vector<FoundTable> tables;
    if (!tablesOf(src, tables)) {
        // Its list of tables is unreadable: ours may still be found by name.
        tables.clear();
        for (const std::string& name : ours) tables.push_back({name, ""});
    }
    std::string report;
    auto add = [&report](const std::string& entry) { report += (report.empty() ? "" : "; ") + entry; };
    std::vector<std::string> keptAsFound;
    // One transaction holds all tables, rows and indexes, so the rows are not committed one by
    // one.
    Transaction t(into);
    for (const FoundTable& table : tables) {
        const bool mine = std::find(ours.begin(), ours.end(), table.name) != ours.end();
        const std::vector<std::string> theirs = columnsOf(src, table.name);
        std::vector<std::string> columns;
        if (mine) {
            // Ours by the columns this version knows, where the file has them.
            for (const std::string& c : columnsOf(into, table.name))
                if (theirs.empty() || std::find(theirs.begin(), theirs.end(), c) != theirs.end())
                    columns.push_back(c);
        } else {
            // A table that is not ours can be made again only from its own CREATE TABLE, so
            // without that or its columns it is passed over.
            if (table.sql.empty() || theirs.empty()) continue;
            // A table of that name already in the new database is filled as it stands.
            if (columnsOf(into, table.name).empty()) {
                Statement make(into, table.sql.c_str());
                if (!make.run()) {
                    add(table.name + " lost (it cannot be made again)");
                    continue;
                }
            }
            columns = theirs;
            keptAsFound.push_back(table.name);
        }
        // Reached for one of ours when the new database lacks the table or the two have no column
        // in common.
        if (columns.empty()) {
            add(table.name + " lost");
            continue;
        }
        const Copied c = copyRows(into, src, table.name, columns, !withoutRowid(table.sql));
        // Gives entries such as "scores 12 rows (kept as found)", joined by semicolons.
        add(table.name + " " + std::to_string(c.kept) + (c.kept == 1 ? " row" : " rows") +
            (mine ? "" : " (kept as found)") + (c.gaps ? " (some unreadable rows lost)" : ""));
    }
    // The indexes of the tables kept as found go with them.
    for (const std::string& name : keptAsFound) {
        sqlite3_stmt* s = nullptr;
        // Indexes that SQLite made itself for UNIQUE or PRIMARY KEY have no SQL and already came
        // with the table, so they are left out.
        if (sqlite3_prepare_v2(
                src,
                "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL",
                -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            continue;
        }
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::string> indexes;
        while (sqlite3_step(s) == SQLITE_ROW)
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        // The rows do not depend on an index, so one that cannot be made is passed over without an
        // entry in the report.
        for (const std::string& sql : indexes) {
            Statement make(into, sql.c_str());
            make.run();
        }
    }
    t.commit();
    cleanUp();
    return report.empty() ? "nothing" : report;
}

}  // namespace engine
