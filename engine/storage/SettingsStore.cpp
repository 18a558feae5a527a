#include "engine/storage/SettingsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"
#include "engine/storage/Transaction.h"

namespace engine {
namespace {
// The value column has no declared type, so SQLite stores what was bound without converting it; a
// whole number, a fraction and text can share it.
constexpr const char* kColumns = "(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
}

SettingsStore::SettingsStore(Database& db) : db_(db) {
    // The statements below spell the table name out, so a change of kTableName has to be made in
    // their text too.
    db_.ensureTable(kTableName, kColumns);
}

namespace {
// Reads one row; false when the key is absent or the database cannot answer.
struct Row {
    int kind = -1;
    int type = SQLITE_NULL;  // how the value is really stored
    long long intValue = 0;
    double floatValue = 0;
    std::string text;
};
bool readRow(Database& db, const std::string& key, Row& row) {
    Statement s(db, "SELECT kind, value FROM settings WHERE key = ?1");
    s.bindText(1, key);
    if (!s.step()) return false;
    row.kind = s.columnInt(0);
    // The type is taken before the value: SQLite leaves it undefined once a column has been
    // converted. The text is fetched last, as that call can convert in place, and only for text
    // and blobs; a number leaves it empty.
    row.type = s.columnType(1);
    row.intValue = s.columnInt64(1);
    row.floatValue = s.columnDouble(1);
    if (row.type == SQLITE_TEXT || row.type == SQLITE_BLOB) row.text = s.columnText(1);
    return true;
}

// A whole number written as text ("12"), as a hand-edited file may hold.
bool parseWhole(const std::string& text, long long& out) {
    // The longest 64-bit number, -9223372036854775808, has 20 characters.
    if (text.empty() || text.size() > 20) return false;
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text has to be used up: "12" passes, while "12px" and "1.5" stop early and are
    // refused.
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

// The stored value of an int or bool setting as a whole number, whatever SQLite holds; false when
// nothing sound can be made of it.
bool wholeValue(const std::string& key, const Row& row, long long& out) {
    switch (row.type) {
        case SQLITE_INTEGER: out = row.intValue; return true;
        case SQLITE_FLOAT:
            if (!std::isfinite(row.floatValue)) break;
            // The clamp keeps llround within long long, whose limit is about 9.22e18. Halves round
            // away from zero: 2.5 gives 3 and -2.5 gives -3.
            out = std::llround(std::clamp(row.floatValue, -9.2e18, 9.2e18));
            log("settings: %s holds %g where a whole number belongs; reading %lld", key.c_str(),
                row.floatValue, out);
            return true;
        case SQLITE_TEXT:
            if (parseWhole(row.text, out)) {
                log("settings: %s holds the text \"%s\" where a number belongs; reading %lld", key.c_str(),
                    row.text.c_str(), out);
                return true;
            }
            break;
        default: break;
    }
    log("settings: %s holds no number; reading its default", key.c_str());
    return false;
}
}  // namespace

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    Row row;
    if (!readRow(db_, key, row)) return defaultValue;
    if (row.kind != static_cast<int>(Kind::Bool) && row.kind != static_cast<int>(Kind::Int))
        return defaultValue;
    long long v = 0;
    if (!wholeValue(key, row, v)) return defaultValue;
    // A 7 set as an int is a normal conversion to true and stays silent; under Bool, where the
    // setter stores 0 or 1, it gets a log line.
    if (row.kind == static_cast<int>(Kind::Bool) && v != 0 && v != 1)
        log("settings: %s holds %lld where true or false belongs; reading true", key.c_str(), v);
    return v != 0;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    Row row;
    if (!readRow(db_, key, row)) return defaultValue;
    if (row.kind != static_cast<int>(Kind::Bool) && row.kind != static_cast<int>(Kind::Int))
        return defaultValue;
    long long v = 0;
    if (!wholeValue(key, row, v)) return defaultValue;
    // setIntegerForKey() cannot write such a number, but the column can hold one: 3000000000 reads
    // as 2147483647.
    if (v < INT_MIN || v > INT_MAX) {
        const long long clamped = std::clamp<long long>(v, INT_MIN, INT_MAX);
        log("settings: %s holds %lld, out of range; reading %lld", key.c_str(), v, clamped);
        v = clamped;
    }
    return static_cast<int>(v);
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) {
    Row row;
    if (!readRow(db_, key, row)) return defaultValue;
    if (row.kind == static_cast<int>(Kind::Float) && row.type == SQLITE_FLOAT &&
        std::isfinite(row.floatValue))
        return static_cast<float>(row.floatValue);
    // A whole number is accepted under either kind, but large ones lose digits: 16777217 becomes
    // 16777216. A Bool row skips this block and gives the default with no log line.
    if (row.kind == static_cast<int>(Kind::Float) || row.kind == static_cast<int>(Kind::Int)) {
        if (row.type == SQLITE_INTEGER) return static_cast<float>(row.intValue);
        log("settings: %s holds no number; reading its default", key.c_str());
    }
    return defaultValue;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    Row row;
    if (!readRow(db_, key, row)) return defaultValue;
    if (row.kind != static_cast<int>(Kind::String)) return defaultValue;
    if (row.type != SQLITE_TEXT) {
        log("settings: %s holds no text; reading its default", key.c_str());
        return defaultValue;
    }
    return row.text;
}

void SettingsStore::write(const std::string& key, Kind kind, long long intValue, double floatValue,
                          const std::string* text) {
    // One statement is one transaction of its own (or a part of the caller's, when it has one).
    Statement s(db_,
                "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    s.bindText(1, key);
    s.bindInt(2, static_cast<int>(kind));
    // A non-null text wins over kind; otherwise kind picks which of the two numbers is bound, and
    // the other is ignored.
    if (text)
        s.bindText(3, *text);
    else if (kind == Kind::Float)
        s.bindDouble(3, floatValue);
    else
        s.bindInt64(3, intValue);
    s.run();
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    write(key, Kind::Bool, value ? 1 : 0, 0, nullptr);
}
void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    write(key, Kind::Int, value, 0, nullptr);
}
void SettingsStore::setFloatForKey(const std::string& key, float value) {
    // Widening to double is exact, so the same float comes back. SQLite stores a NaN as NULL,
    // which reads as the default.
    write(key, Kind::Float, 0, value, nullptr);
}
void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    write(key, Kind::String, 0, 0, &value);
}

void SettingsStore::addToInteger(const std::string& key, int amount) {
    // Inside the caller's unit when it has one (a battle's end), else a unit of its own.
    Transaction t(db_, Transaction::Nesting::Join);
    {
        // The sum is made in the save from what it holds now, so nothing written in between is lost.
        Statement s(db_,
                    "INSERT INTO settings (key, kind, value) VALUES (?1, 1, ?2) "
                    "ON CONFLICT (key) DO UPDATE SET kind = 1, "
                    "value = max(-2147483648, min(2147483647, "
                    "max(-2147483648, min(2147483647, value)) + excluded.value)) "
                    "WHERE typeof(value) = 'integer' AND kind IN (0, 1) RETURNING value");
        s.bindText(1, key);
        s.bindInt(2, amount);
        const bool added = s.step();
        if (added) s.run();  // to its end, so the change is whole before the commit
        if (!s.ok()) return;
        if (added) {
            t.commit();
            return;
        }
    }
    // The save holds the count in another form (text, a fraction, another kind): it counts as the
    // reads make it out, with their log line, and the sum is written in the same unit.
    const long long sum = static_cast<long long>(getIntegerForKey(key, 0)) + amount;
    setIntegerForKey(key, static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
    t.commit();
}

// True for a row of any kind, even one whose value the getters would replace with a default.
bool SettingsStore::hasKey(const std::string& key) {
    Row row;
    return readRow(db_, key, row);
}

void SettingsStore::removeKey(const std::string& key) {
    Statement s(db_, "DELETE FROM settings WHERE key = ?1");
    s.bindText(1, key);
    s.run();
}

void SettingsStore::flush() {
    db_.checkpoint();
}

}  // namespace engine
