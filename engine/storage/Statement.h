#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace engine {

class Database;

// One prepared statement, handed back to the connection when it goes out of scope (reset for the
// next use of the same text, or finalised). Parameters and columns are numbered as SQLite numbers
// them: parameters from 1, columns from 0. Errors are logged with the statement's text and turn
// every later call into a harmless no-op.
class Statement {
public:
    // sql needs to live only for the constructor; the same text at the same address (a literal)
    // finds its prepared form again.
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr && !failed_; }

    Statement& bindInt(int index, int value);
    Statement& bindInt64(int index, std::int64_t value);
    Statement& bindDouble(int index, double value);
    // SQLite copies the text, but the statement also keeps a view of it for replaying the unit on a
    // passing fault: the text must stay valid until the statement has stepped.
    Statement& bindText(int index, std::string_view value);
    Statement& bindNull(int index);

    // Advances to the next row: true while there is one, false when done or on an error.
    bool step();
    // Runs to completion; true when it finished without an error.
    bool run();
    // Ready to run again with new bindings.
    void reset();

    int columnInt(int column) const;
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    std::string columnText(int column) const;
    bool columnIsNull(int column) const;

    // The value's own type in the row: SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or
    // SQLITE_NULL (also when there is no row).
    int columnType(int column) const;

    // The SQLite message of the last failure; empty when none.
    const std::string& errorMessage() const { return error_; }
    // SQLite's (extended) result code of the last failure; 0 when none.
    int errorCode() const { return errorCode_; }

    // Parameters kept for running the statement again on another connection.
    static constexpr int kKeptBindings = 6;
    struct Binding {
        enum Type : unsigned char { None, Int, Double, Text, Null } type = None;
        std::int64_t i = 0;
        double d = 0;
        std::string_view text;  // the caller's text: valid until the statement steps
    };

private:
    friend class Database;

    // sql: the text, while nothing is prepared yet to tell it.
    void fail(int resultCode, const char* what, const char* sql = nullptr);
    // The statement as it stands: released to the connection for a retry elsewhere.
    void letGo();
    bool hasRow() const { return stmt_ != nullptr && hasRow_; }
    void keep(int index, Binding::Type type, std::int64_t i, double d, const std::string_view* text);
    // Prepares the same text on the connection the database now has and binds it again.
    bool prepareAgain(const char* key, const std::string& text);

    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    int slot_ = -1;  // in the connection's table of kept statements; -1 for one of its own
    std::string error_;
    int errorCode_ = 0;
    std::uint64_t watchSerial_ = 0;  // FileWatch's serial from before the last step
    bool failed_ = false;
    bool hasRow_ = false;
    bool stepped_ = false;   // since the last bind or reset
    bool recorded_ = false;  // in the open unit's record, by its last first step
    bool wrote_ = false;     // changed something (or may have)
    bool keptAll_ = true;    // every parameter fits in bindings_
    std::array<Binding, kKeptBindings> bindings_{};
};

}  // namespace engine
