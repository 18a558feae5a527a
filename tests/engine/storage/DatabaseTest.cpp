#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/Statement.h"
#include "engine/storage/Transaction.h"
#include "engine/testing/TempFolder.h"

using engine::TempFolder;

namespace fs = std::filesystem;
using engine::Database;
using engine::LogCapture;
using engine::SettingsStore;
using engine::Statement;
using engine::Transaction;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream out(path, std::ios::binary | std::ios::out | mode);
    out << bytes;
}

// Raw SQLite, to build files the game did not write.
void rawExec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::string garbage(std::size_t n) {
    std::string s(n, '\0');
    unsigned x = 12345;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

int countStorageLines(const LogCapture& logs) {
    int n = 0;
    for (const auto& l : logs.lines())
        if (l.rfind("storage:", 0) == 0) ++n;
    return n;
}

}  // namespace

TEST(Database, UsesAWalJournalAndMarksTheFileAsOurs) {
    TempFolder dir;
    Database db;
    ASSERT_TRUE(db.open(dir.file("save.db")));
    Statement mode(db, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.columnText(0), "wal");
    Statement id(db, "PRAGMA application_id");
    ASSERT_TRUE(id.step());
    EXPECT_EQ(id.columnInt(0), Database::kApplicationId);
}

TEST(Database, SettingsSurviveAReopen) {
    TempFolder dir;
    {
        Database db;
        ASSERT_TRUE(db.open(dir.file("save.db")));
        SettingsStore settings(db);
        settings.setBoolForKey("sound", false);
        settings.setIntegerForKey("total_number_of_kills", 12);
        settings.setFloatForKey("volume", 0.7f);
        settings.setStringForKey("present_weapon", "spear");
        settings.setStringForKey("UserProfile", std::string("{\"a\":\"\xc3\xa9\"}\0tail", 14));
    }
    Database db;
    ASSERT_TRUE(db.open(dir.file("save.db")));
    SettingsStore settings(db);
    EXPECT_FALSE(settings.getBoolForKey("sound", true));
    EXPECT_EQ(settings.getIntegerForKey("total_number_of_kills", 0), 12);
    EXPECT_FLOAT_EQ(settings.getFloatForKey("volume", 0), 0.7f);
    EXPECT_EQ(settings.getStringForKey("present_weapon", "arrow"), "spear");
    EXPECT_EQ(settings.getStringForKey("UserProfile"), std::string("{\"a\":\"\xc3\xa9\"}\0tail", 14));
}

TEST(Database, AbsentOrOtherTypedKeysReadAsTheDefault) {
    TempFolder dir;
    Database db;
    ASSERT_TRUE(db.open(dir.file("save.db")));
    SettingsStore settings(db);
    EXPECT_TRUE(settings.getBoolForKey("sound", true));
    EXPECT_EQ(settings.getIntegerForKey("arrow", 10), 10);
    EXPECT_EQ(settings.getStringForKey("present_weapon", "arrow"), "arrow");

    settings.setStringForKey("arrow", "twenty");
    EXPECT_EQ(settings.getIntegerForKey("arrow", 10), 10);
    settings.setIntegerForKey("flag", 1);
    EXPECT_TRUE(settings.getBoolForKey("flag", false));
    EXPECT_FLOAT_EQ(settings.getFloatForKey("flag", 0), 1.0f);
    EXPECT_EQ(settings.getStringForKey("flag", "none"), "none");
    // Rewriting a key with another type replaces it.
    settings.setBoolForKey("arrow", true);
    EXPECT_EQ(settings.getIntegerForKey("arrow", 10), 1);
    // A removed key is absent again; removing an absent one changes nothing.
    settings.removeKey("arrow");
    settings.removeKey("never_set");
    EXPECT_FALSE(settings.hasKey("arrow"));
    EXPECT_EQ(settings.getIntegerForKey("arrow", 10), 10);
    EXPECT_TRUE(settings.hasKey("flag"));
}

TEST(Database, AnUncommittedTransactionLeavesNothing) {
    TempFolder dir;
    Database db;
    ASSERT_TRUE(db.open(dir.file("save.db")));
    SettingsStore settings(db);
    {
        Transaction outer(db);
        ASSERT_TRUE(outer.ok());
        settings.setIntegerForKey("kept", 1);
        {
            Transaction inner(db);
            settings.setIntegerForKey("dropped", 2);
        }  // inner rolls back alone
        EXPECT_TRUE(outer.commit());
    }
    {
        Transaction t(db);
        settings.setIntegerForKey("never", 3);
    }
    EXPECT_EQ(settings.getIntegerForKey("kept", 0), 1);
    EXPECT_FALSE(settings.hasKey("dropped"));
    EXPECT_FALSE(settings.hasKey("never"));
    EXPECT_EQ(db.transactionDepth(), 0);
}

// Each case spoils a database file in its own way; every one must be moved aside, kept byte for
// byte, and a working fresh database started in its place.
struct Damage {
    const char* name;
    std::function<void(const std::string& path)> make;
};

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsMovedAsideAndAFreshOneStarted) {
    TempFolder dir;
    std::string path = dir.file("save.db");
    GetParam().make(path);
    ASSERT_TRUE(fs::exists(path));
    std::string before = readFile(path);

    LogCapture logs;
    Database db;
    SettingsStore settings(db);  // declares its table, as the game's singletons do before opening
    ASSERT_TRUE(db.open(path));
    EXPECT_EQ(db.path(), path);

    std::string aside = path + ".broken-1";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_TRUE(readFile(aside) == before) << "the damaged file was changed";
    EXPECT_EQ(countStorageLines(logs), 1);
    EXPECT_TRUE(logs.containsSubstring("moved it aside to " + aside + " and started a fresh one"))
        << (logs.lines().empty() ? "" : logs.lines().front());

    settings.setIntegerForKey("arrow", 30);
    EXPECT_EQ(settings.getIntegerForKey("arrow", 10), 30);
    db.close();
    Database again;
    ASSERT_TRUE(again.open(path));
    EXPECT_FALSE(fs::exists(path + ".broken-2"));
    EXPECT_EQ(SettingsStore(again).getIntegerForKey("arrow", 10), 30);
}

INSTANTIATE_TEST_SUITE_P(
    Storage, DamagedFile,
    ::testing::Values(
        Damage{"GarbageBytes", [](const std::string& p) { writeFile(p, garbage(8192)); }},
        Damage{
            "TruncatedHeader",
            [](const std::string& p) { writeFile(p, std::string("SQLite format 3\0", 16) + garbage(40)); }},
        Damage{"CorruptPages",
               [](const std::string& p) {
                   {
                       Database db;
                       db.open(p);
                       SettingsStore s(db);
                       for (int i = 0; i < 400; ++i)
                           s.setStringForKey("key" + std::to_string(i), std::string(200, 'a' + i % 26));
                   }
                   // Overwrite the pages after the first with noise, leaving the header intact.
                   std::string bytes = readFile(p);
                   ASSERT_GT(bytes.size(), 4u * 4096);
                   std::string noise = garbage(3 * 4096);
                   bytes.replace(4096, noise.size(), noise);
                   writeFile(p, bytes);
               }},
        Damage{"AnotherProgramsDatabase",
               [](const std::string& p) {
                   rawExec(p, "CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('x');");
               }},
        Damage{"OurFileWithOtherColumns",
               [](const std::string& p) {
                   rawExec(p,
                           "PRAGMA application_id=1263485522; CREATE TABLE settings (k TEXT, v TEXT);"
                           "INSERT INTO settings VALUES ('sound', 'yes');");
               }}),
    [](const ::testing::TestParamInfo<Damage>& test) { return std::string(test.param.name); });

TEST(Database, EachDamagedFileGetsTheNextFreeName) {
    TempFolder dir;
    std::string path = dir.file("save.db");
    writeFile(path + ".broken-1", "earlier");
    writeFile(path, garbage(4096));
    Database db;
    ASSERT_TRUE(db.open(path));
    EXPECT_EQ(readFile(path + ".broken-1"), "earlier");
    EXPECT_TRUE(fs::exists(path + ".broken-2"));
    EXPECT_EQ(Database::brokenName(path), path + ".broken-3");
}

TEST(Database, AFileThatCannotBeCreatedFallsBackToMemory) {
    TempFolder dir;
    writeFile(dir.file("not-a-folder"), "x");
    LogCapture logs;
    Database db;
    ASSERT_TRUE(db.open(dir.file("not-a-folder/save.db")));
    EXPECT_EQ(db.path(), ":memory:");
    EXPECT_TRUE(logs.containsSubstring("this run keeps its data in memory only"));
    SettingsStore settings(db);
    settings.setBoolForKey("sound", false);
    EXPECT_FALSE(settings.getBoolForKey("sound", true));
    EXPECT_EQ(readFile(dir.file("not-a-folder")), "x");
}

TEST(Database, OpenDefaultUsesTheWritablePath) {
    TempFolder dir;
    auto& files = engine::FileUtils::getInstance();
    std::string saved = files.getWritablePath();
    files.setWritablePath(dir.path());
    const std::string before = Database::defaultFileName();
    Database::setDefaultFileName("save.db");
    Database db;
    ASSERT_TRUE(db.openDefault());
    EXPECT_EQ(db.path(), dir.path() + "/save.db");
    EXPECT_TRUE(fs::exists(dir.file("save.db")));
    Database::setDefaultFileName(before);
    files.setWritablePath(saved);
}

TEST(Database, TablesDeclaredBeforeOpeningAreMadeAtEveryOpen) {
    TempFolder dir;
    Database db;
    db.ensureTable("balances", "(id TEXT PRIMARY KEY, amount INTEGER NOT NULL)");
    ASSERT_TRUE(db.open(dir.file("a.db")));
    EXPECT_TRUE(Statement(db, "INSERT INTO balances VALUES ('coins', 5)").run());
    ASSERT_TRUE(db.open(dir.file("b.db")));
    Statement count(db, "SELECT count(*) FROM balances");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.columnInt(0), 0);
}

TEST(Database, ATableWithOtherColumnsFoundAfterOpeningMovesTheFileAside) {
    TempFolder dir;
    std::string path = dir.file("save.db");
    {
        Database db;
        ASSERT_TRUE(db.open(path));
        ASSERT_TRUE(db.ensureTable("balances", "(id TEXT, amount TEXT)"));
        SettingsStore(db).setBoolForKey("sound", false);
    }
    LogCapture logs;
    Database db;
    SettingsStore settings(db);
    ASSERT_TRUE(db.open(path));
    EXPECT_FALSE(settings.getBoolForKey("sound", true));
    // A later owner expects other columns: the whole file is kept aside, the new one has both tables.
    ASSERT_TRUE(db.ensureTable("balances", "(id TEXT PRIMARY KEY, amount INTEGER NOT NULL)"));
    EXPECT_TRUE(fs::exists(path + ".broken-1"));
    EXPECT_TRUE(logs.containsSubstring("its table balances has other columns"));
    EXPECT_TRUE(settings.getBoolForKey("sound", true));
    EXPECT_TRUE(Statement(db, "INSERT INTO balances VALUES ('coins', 1)").run());
}
