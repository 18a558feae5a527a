#pragma once

#include <string>

#include "engine/storage/Statement.h"

struct sqlite3;

namespace engine {

// What the open unit of change has done so far: each statement's text with its parameters, as plain
// bytes. When the file fails half-way through, the unit is replayed (on the file once more, or into
// the copy in memory), so the caller never sees the fault. Reserved once, so a kill's booking
// allocates nothing.
class UnitRecord {
public:
    UnitRecord();

    // A unit begins; it is recorded only when `recording` (a unit on the file).
    void begin(bool recording);
    void end();
    bool recording() const { return recording_; }
    // A statement had parameters beyond what a Statement keeps: the record cannot replay the unit.
    bool incomplete() const { return incomplete_; }

    // Appends one statement with its first `count` bindings.
    void add(const char* sql, int count, const Statement::Binding* bindings, bool keptAll);
    // Runs the record on `db`: all of it, or all but its last statement. False at the first
    // statement that fails.
    bool replay(sqlite3* db, bool skipLast) const;

private:
    std::string log_;
    bool recording_ = false;
    bool incomplete_ = false;
};

}  // namespace engine
