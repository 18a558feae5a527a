#pragma once

#include <cstdint>
#include <string>

struct sqlite3_stmt;

namespace engine {

class Database;

// One prepared statement, finalised when it goes out of scope. Parameters and columns are numbered
// as SQLite numbers them: parameters from 1, columns from 0. Errors are logged with the statement's
// text and turn every later call into a harmless no-op.
class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr && !failed_; }

    Statement& bindInt(int index, int value);
    Statement& bindInt64(int index, std::int64_t value);
    Statement& bindDouble(int index, double value);
    Statement& bindText(int index, const std::string& value);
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
    void fail(int resultCode, const char* what);
    bool hasRow() const { return stmt_ != nullptr && hasRow_; }

    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
    std::string error_;
    bool failed_ = false;
    bool hasRow_ = false;
};

}  // namespace engine
