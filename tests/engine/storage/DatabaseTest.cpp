/*
 * Runs the Database connection against real files in a temporary folder: what a new save looks
 * like, what survives a reopen, and what happens when the file is damaged, cannot be created or
 * holds other columns. Most tests open a Database first and then put a SettingsStore, Statements
 * or Transactions on that same connection, so the store shows what a transaction kept or dropped.
 * The two file helpers work on raw bytes outside SQLite, to plant a file before opening or to
 * check one afterwards.
 */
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
#include "support/Files.h"

using engine::TempFolder;

namespace fs = std::filesystem;
using engine::Database;
using engine::LogCapture;
using engine::SettingsStore;
using engine::Statement;
using engine::Transaction;
using engine::test::garbage;

namespace {

// Binary mode keeps the bytes exactly as stored. A file that is missing reads as an empty string,
// so comparing with known text also proves that the file is there.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The mode is added to binary and out, so the default replaces whatever the file held.
void writeFile(const std::string& path, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream out(path, std::ios::binary | std::ios::out | mode);
    out << bytes;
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
        // The block ends the first connection before the second one opens, so the values checked
        // below can only come from the file.
        Database db;
        ASSERT_TRUE(db.open(dir.file("save.db")));
        SettingsStore settings(db);
        settings.setBoolForKey("sound", false);
        settings.setIntegerForKey("total_number_of_kills", 12);
        settings.setFloatForKey("volume", 0.7f);
        settings.setStringForKey("present_weapon", "spear");
        // The explicit length carries the text past its NUL: ten bytes of JSON (the accented
        // letter takes two), the NUL, then "tai" make 14. A bare literal would end at the NUL, and
        // the test would not show that stored text may contain one.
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
    // The default is true because false could also be the plain result of finding nothing.
    EXPECT_TRUE(settings.getBoolForKey("sound", true));
    EXPECT_EQ(settings.getIntegerForKey("arrow", 10), 10);
    EXPECT_EQ(settings.getStringForKey("present_weapon", "arrow"), "arrow");

    // Text is not converted to a number: the key exists, yet the integer read gives its default.
    settings.setStringForKey("arrow", "twenty");
    EXPECT_EQ(settings.getIntegerForKey("arrow", 10), 10);
    settings.setIntegerForKey("flag", 1);
    // Numbers do read across the numeric types, so a stored 1 is true and 1.0f, but it is not
    // turned into text.
    EXPECT_TRUE(settings.getBoolForKey("flag", false));
    EXPECT_FLOAT_EQ(settings.getFloatForKey("flag", 0), 1.0f);
    EXPECT_EQ(settings.getStringForKey("flag", "none"), "none");
    // Rewriting a key with another type replaces it.
    settings.setBoolForKey("arrow", true);
    // A stored true reads back as the integer 1, which differs from both the default and the old
    // text.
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
            // Without a commit, the destructor undoes the work. The inner transaction has its own
            // savepoint, so "kept", written before it, stays.
            Transaction inner(db);
            settings.setIntegerForKey("dropped", 2);
        }  // inner rolls back alone
        EXPECT_TRUE(outer.commit());
    }
    {
        // The same rule at the outermost level: leaving the block uncommitted undoes the whole
        // transaction.
        Transaction t(db);
        settings.setIntegerForKey("never", 3);
    }
    EXPECT_EQ(settings.getIntegerForKey("kept", 0), 1);
    EXPECT_FALSE(settings.hasKey("dropped"));
    EXPECT_FALSE(settings.hasKey("never"));
    // The depth must return to 0 after commits and rollbacks alike, or the next transaction would
    // be taken for a nested one.
    EXPECT_EQ(db.transactionDepth(), 0);
}

// A joined transaction takes no savepoint: inside another it is kept or dropped with the outer
// one, and giving it up leaves the outer one's changes; on its own it is a whole unit.
TEST(Database, AJoinedTransactionGoesWithItsOuterOne) {
    TempFolder dir;
    Database db;
    ASSERT_TRUE(db.open(dir.file("save.db")));
    SettingsStore settings(db);
    // The joined part is the same in both passes, so only the outer transaction's ending can
    // decide whether the key stays.
    for (bool outerCommits : {true, false}) {
        {
            Transaction outer(db);
            {
                Transaction joined(db, Transaction::Nesting::Join);
                ASSERT_TRUE(joined.ok());
                settings.setIntegerForKey("joined", 1);
                EXPECT_TRUE(joined.commit());
            }
            { Transaction givenUp(db, Transaction::Nesting::Join); }
            // Both joined transactions have ended by now. One was committed and one given up, and
            // neither closed the outer one or undid the key.
            EXPECT_EQ(db.transactionDepth(), 1);
            EXPECT_TRUE(settings.hasKey("joined"));
            if (outerCommits) {
                EXPECT_TRUE(outer.commit());
            }
        }
        EXPECT_EQ(settings.hasKey("joined"), outerCommits) << (outerCommits ? "committed" : "rolled back");
        // The committed pass leaves the key in the file. Without this removal the second pass
        // would still find it after its rollback.
        settings.removeKey("joined");
    }
    {
        Transaction alone(db, Transaction::Nesting::Join);
        settings.setIntegerForKey("alone", 1);
    }
    EXPECT_FALSE(settings.hasKey("alone"));
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST(Database, EachDamagedFileGetsTheNextFreeName) {
    TempFolder dir;
    std::string path = dir.file("save.db");
    // Takes the first name in advance, so the damaged save has to move on to the second.
    writeFile(path + ".broken-1", "earlier");
    writeFile(path, garbage(4096));
    Database db;
    ASSERT_TRUE(db.open(path));
    EXPECT_EQ(readFile(path + ".broken-1"), "earlier");
    EXPECT_TRUE(fs::exists(path + ".broken-2"));
    // Names 1 and 2 are now taken, so the next free one is 3.
    EXPECT_EQ(Database::brokenName(path), path + ".broken-3");
}

TEST(Database, AFileThatCannotBeCreatedPlaysOnInMemory) {
    TempFolder dir;
    // A plain file stands where the path needs a folder. That stops the creation whatever rights
    // the user running the tests has.
    writeFile(dir.file("not-a-folder"), "x");
    LogCapture logs;
    Database db;
    // A successful open means the connection is usable, not that it reaches the disk; isSaving
    // tells the two apart.
    ASSERT_TRUE(db.open(dir.file("not-a-folder/save.db")));
    EXPECT_FALSE(db.isSaving());
    EXPECT_EQ(db.saveProblem(), "the save folder cannot be written");
    EXPECT_TRUE(logs.containsSubstring("playing on in memory"));
    SettingsStore settings(db);
    settings.setBoolForKey("sound", false);
    EXPECT_FALSE(settings.getBoolForKey("sound", true));
    EXPECT_EQ(readFile(dir.file("not-a-folder")), "x");
}

TEST(Database, OpenDefaultUsesTheWritablePath) {
    TempFolder dir;
    auto& files = engine::FileUtils::getInstance();
    // The writable path and the default file name are shared by the whole process, so both are
    // kept here and put back in the last lines for the tests that follow.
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
    // There is no connection yet, so the declaration has to be remembered by the Database and
    // applied by each open below.
    db.ensureTable("balances", "(id TEXT PRIMARY KEY, amount INTEGER NOT NULL)");
    ASSERT_TRUE(db.open(dir.file("a.db")));
    EXPECT_TRUE(Statement(db, "INSERT INTO balances VALUES ('coins', 5)").run());
    ASSERT_TRUE(db.open(dir.file("b.db")));
    // The row went into a.db. A count of 0 shows that b.db got a table of its own, while a missing
    // table would make the step fail.
    Statement count(db, "SELECT count(*) FROM balances");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.columnInt(0), 0);
}

TEST(Database, ATableWithOtherColumnsFoundAfterOpeningIsANewerSaveAndKeptAsItIs) {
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
    // The store is made before its connection is open and must work once it is.
    SettingsStore settings(db);
    // This Database has not declared balances yet, so the difference in columns comes to light
    // only at ensureTable below.
    ASSERT_TRUE(db.open(path));
    EXPECT_FALSE(settings.getBoolForKey("sound", true));
    // A later owner expects other columns: a newer game wrote the file. It stays as it is, what it
    // holds is still read, and nothing is written to it.
    EXPECT_FALSE(db.ensureTable("balances", "(id TEXT PRIMARY KEY, amount INTEGER NOT NULL)"));
    // Other columns are not damage, so the file must not be set aside under a broken name.
    EXPECT_FALSE(fs::exists(path + ".broken-1"));
    EXPECT_TRUE(logs.containsSubstring("its table balances has other columns"));
    EXPECT_FALSE(db.isSaving());
    EXPECT_FALSE(settings.getBoolForKey("sound", true));
    // This write must not reach the file: the reopened connection below still reads the false
    // stored at the start, although its default is true.
    settings.setBoolForKey("sound", true);
    db.close();
    Database again;
    SettingsStore stored(again);
    ASSERT_TRUE(again.open(path));
    EXPECT_FALSE(stored.getBoolForKey("sound", true));
}
