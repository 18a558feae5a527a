#pragma once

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

    // The SQLite message of the last failure; empty when none.
    const std::string& errorMessage() const { return error_; }

private:
    // sql: the text, while nothing is prepared yet to tell it.
    void fail(int resultCode, const char* what, const char* sql = nullptr);
    bool hasRow() const { return stmt_ != nullptr && hasRow_; }

    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    int slot_ = -1;  // in the connection's table of kept statements; -1 for one of its own
    std::string error_;
    bool failed_ = false;
    bool hasRow_ = false;
};

}  // namespace engine
