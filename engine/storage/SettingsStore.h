#pragma once

#include <string>

namespace engine {

class Database;

// Typed key/value settings ("sound", "arrow", "present_weapon", ...), one row per key in the
// "settings" table of the game's database. Every set is written at once in its own transaction.
//
// A value read as another type than it was written gives the default, except that bool and int
// read as each other (non-zero is true) and an int reads as a float. What the file holds is checked
// on read, with a log line: a 64-bit number is clamped to the int range, a number stored as text or
// as a fraction reads as the whole number it says, and anything else reads as the default.
class SettingsStore {
public:
    // The settings kept in `db`; declares their table there.
    explicit SettingsStore(Database& db);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {});

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Adds to an int setting in the save itself (value = value + amount), never from a value read
    // before: a count written by anyone else in between is kept. Missing counts as 0; the sum stops
    // at the ends of the int range; a value stored as text or a fraction counts as the whole
    // number it says, anything else as 0.
    void addToInteger(const std::string& key, int amount);

    bool hasKey(const std::string& key);
    void removeKey(const std::string& key);

    // Every set is already committed; this folds the journal into the main file, for the moment
    // the app goes to the background.
    void flush();

    static constexpr const char* kTableName = "settings";

private:
    enum class Kind { Bool = 0, Int = 1, Float = 2, String = 3 };
    void write(const std::string& key, Kind kind, long long intValue, double floatValue,
               const std::string* text);

    Database& db_;
};

}  // namespace engine
