/*
 * Reads result cells with their position checked first, and picks PostgreSQL or SQLite from the
 * prefix of the address.
 */
#include "SqlDatabase.h"

#include <cstdlib>

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

namespace profile_server {

std::string SqlResult::text(std::size_t row, std::size_t column) const {
    // NULL reads as empty text, like a cell that is not there; isNull() tells NULL from a stored
    // empty text.
    if (row >= rows.size() || column >= rows[row].size() || !rows[row][column]) return {};
    return *rows[row][column];
}

long long SqlResult::integer(std::size_t row, std::size_t column) const {
    const std::string t = text(row, column);
    // strtoll stops at the first character that is no digit, so "12.5" reads as 12 and "abc" as 0.
    return t.empty() ? 0 : std::strtoll(t.c_str(), nullptr, 10);
}

bool SqlResult::isNull(std::size_t row, std::size_t column) const {
    return row >= rows.size() || column >= rows[row].size() || !rows[row][column];
}

bool isPostgresAddress(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<SqlDatabase> openDatabase(const std::string& where, const std::string& readReplica,
                                          std::size_t sessions, std::string& error) {
    if (isPostgresAddress(where)) return PostgresDatabase::open(where, readReplica, sessions, error);
    if (!readReplica.empty()) {
        error = "a read replica is for PostgreSQL only";
        return nullptr;
    }
    return SqliteDatabase::open(where, sessions, error);
}

}  // namespace profile_server
