#include "engine/storage/SettingsStore.h"

#include "engine/storage/Database.h"
#include "engine/storage/Statement.h"

namespace engine {
namespace {
constexpr const char* kColumns = "(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
}

SettingsStore& SettingsStore::getInstance() {
    static SettingsStore* instance = new SettingsStore(Database::getInstance());
    return *instance;
}

SettingsStore::SettingsStore(Database& db) : db_(db) {
    db_.ensureTable(kTableName, kColumns);
}

namespace {
// Reads one row; false when the key is absent or the database cannot answer.
struct Row {
    int kind = -1;
    long long intValue = 0;
    double floatValue = 0;
    std::string text;
};
bool readRow(Database& db, const std::string& key, Row& row) {
    Statement s(db, "SELECT kind, value FROM settings WHERE key = ?1");
    s.bindText(1, key);
    if (!s.step()) return false;
    row.kind = s.columnInt(0);
    row.intValue = s.columnInt64(1);
    row.floatValue = s.columnDouble(1);
    row.text = s.columnText(1);
    return true;
}
}  // namespace

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    Row row;
    if (!readRow(db_, key, row)) return defaultValue;
    if (row.kind == static_cast<int>(Kind::Bool) || row.kind == static_cast<int>(Kind::Int))
        return row.intValue != 0;
    return defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    Row row;
    if (!readRow(db_, key, row)) return defaultValue;
    if (row.kind == static_cast<int>(Kind::Bool) || row.kind == static_cast<int>(Kind::Int))
        return static_cast<int>(row.intValue);
    return defaultValue;
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) {
    Row row;
    if (!readRow(db_, key, row)) return defaultValue;
    if (row.kind == static_cast<int>(Kind::Float)) return static_cast<float>(row.floatValue);
    if (row.kind == static_cast<int>(Kind::Int)) return static_cast<float>(row.intValue);
    return defaultValue;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    Row row;
    if (!readRow(db_, key, row)) return defaultValue;
    return row.kind == static_cast<int>(Kind::String) ? row.text : defaultValue;
}

void SettingsStore::write(const std::string& key, Kind kind, long long intValue, double floatValue,
                          const std::string* text) {
    // One statement is one transaction of its own (or a part of the caller's, when it has one).
    Statement s(db_,
                "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    s.bindText(1, key);
    s.bindInt(2, static_cast<int>(kind));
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
    write(key, Kind::Float, 0, value, nullptr);
}
void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    write(key, Kind::String, 0, 0, &value);
}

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
