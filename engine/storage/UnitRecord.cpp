/*
 * Keeps the statements of one unit as entries in a single byte string and can run them again on a
 * given connection. begin() empties the string and sets the recording flag, add() appends one
 * entry, and end() drops them. replay() walks the entries twice: once to find where each starts,
 * then to prepare, bind and step them. The byte layout is shared by add() and both passes, so a
 * change to one must be made in all three.
 */
#include "engine/storage/UnitRecord.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// Enough for the largest unit the game makes (the campaign restart) without growing.
constexpr std::size_t kReserve = 16 * 1024;

template <class T>
void put(std::string& log, const T& value) {
    log.append(reinterpret_cast<const char*>(&value), sizeof value);
}
// Copies with memcpy because a value may start at an unaligned offset. When fewer bytes remain
// than the value needs, it returns false and leaves `at` where it was.
template <class T>
bool take(const std::string& log, std::size_t& at, T& value) {
    if (at + sizeof value > log.size()) return false;
    std::memcpy(&value, log.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

}  // namespace

UnitRecord::UnitRecord() {
    log_.reserve(kReserve);
}

void UnitRecord::begin(bool recording) {
    log_.clear();
    incomplete_ = false;
    recording_ = recording;
}

void UnitRecord::end() {
    recording_ = false;
    log_.clear();
}

// An entry is a 4-byte text length, the text without a terminator, a count byte, then for each
// binding a type byte and its value. Text values carry their own 4-byte length. A 13-character
// statement with one Int takes 4 + 13 + 1 + 1 + 8 = 27 bytes.
void UnitRecord::add(const char* sql, int count, const Statement::Binding* bindings, bool keptAll) {
    if (!keptAll) incomplete_ = true;
    const auto length = static_cast<std::uint32_t>(std::strlen(sql));
    put(log_, length);
    log_.append(sql, length);
    const auto n = static_cast<unsigned char>(std::clamp(count, 0, Statement::kKeptBindings));
    put(log_, n);
    for (unsigned char i = 0; i < n; ++i) {
        const Statement::Binding& b = bindings[i];
        put(log_, static_cast<unsigned char>(b.type));
        if (b.type == Statement::Binding::Int) put(log_, b.i);
        if (b.type == Statement::Binding::Double) put(log_, b.d);
        if (b.type == Statement::Binding::Text) {
            put(log_, static_cast<std::uint32_t>(b.text.size()));
            log_.append(b.text.data(), b.text.size());
        }
    }
}

bool UnitRecord::replay(sqlite3* db, bool skipLast) const {
    // Offsets of the entries first, so the last one can be left for its statement to run itself.
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < log_.size();) {
        starts.push_back(at);
        std::uint32_t length = 0;
        unsigned char count = 0;
        if (!take(log_, at, length)) return false;
        at += length;
        if (!take(log_, at, count)) return false;
        for (unsigned char i = 0; i < count; ++i) {
            unsigned char type = 0;
            if (!take(log_, at, type)) return false;
            if (type == Statement::Binding::Int || type == Statement::Binding::Double) at += 8;
            if (type == Statement::Binding::Text) {
                std::uint32_t n = 0;
                if (!take(log_, at, n)) return false;
                at += n;
            }
        }
    }
    // Three entries with skipLast run two; an empty log gives 0 instead of wrapping below zero.
    const std::size_t entries = starts.size() - (skipLast && !starts.empty() ? 1 : 0);
    for (std::size_t e = 0; e < entries; ++e) {
        std::size_t at = starts[e];
        std::uint32_t length = 0;
        unsigned char count = 0;
        take(log_, at, length);
        sqlite3_stmt* stmt = nullptr;
        // The length is passed because the text in the log has no terminator.
        if (sqlite3_prepare_v2(db, log_.data() + at, static_cast<int>(length), &stmt, nullptr) != SQLITE_OK)
            return false;
        at += length;
        take(log_, at, count);
        // SQLite numbers parameters from 1. A binding of another type has no value in the log and
        // stays unbound, which SQLite reads as NULL.
        for (int i = 1; i <= count; ++i) {
            unsigned char type = 0;
            take(log_, at, type);
            if (type == Statement::Binding::Int) {
                std::int64_t v = 0;
                take(log_, at, v);
                sqlite3_bind_int64(stmt, i, v);
            } else if (type == Statement::Binding::Double) {
                double v = 0;
                take(log_, at, v);
                sqlite3_bind_double(stmt, i, v);
            } else if (type == Statement::Binding::Text) {
                std::uint32_t n = 0;
                take(log_, at, n);
                sqlite3_bind_text(stmt, i, log_.data() + at, static_cast<int>(n), SQLITE_TRANSIENT);
                at += n;
            }
        }
        // Rows are stepped past and dropped, so only SQLITE_DONE counts as success. The statement
        // is finalized before the check, so a failure releases it too.
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return false;
    }
    return true;
}

}  // namespace engine
