/*
 * Puts a save through damage, storage faults, foreign locks and other schema versions, and checks
 * what the player keeps, is told and finds after a relaunch. The parameterised test drives a table
 * of cases along one path: write a good save, spoil the file or switch a fault on, open, win,
 * clear the fault, win again, reopen. The plain tests below it follow a multi-write booking across
 * a full disk, and saves marked with an older or newer version. The fault switches and the lock
 * holder's connection are static, so they outlive a Save and have to be cleared between cases.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <optional>

#include "SaveFixture.h"
#include "engine/base/Log.h"
#include "engine/platform/GameServices.h"
#include "engine/storage/Database.h"
#include "engine/storage/SettingsStore.h"
#include "engine/storage/Statement.h"
#include "engine/storage/Transaction.h"
#include "engine/testing/TempFolder.h"
#include "services/levels/Level.h"
#include "services/levels/LevelService.h"
#include "services/store/StoreService.h"
#include "services/store/TestCatalogue.h"
#include "support/FaultVfs.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using engine::Database;
using engine::SettingsStore;
using engine::test::FaultVfs;
using engine::test::readFile;
using engine::test::writeFile;
using namespace savetest;

namespace {

// Changes one key of the settings' index in place, keeping its order: the table still reads whole,
// quick_check still says ok, and only integrity_check sees that the index no longer matches.
void damageTheIndexOnly(const std::string& path) {
    // The gaps in the numbering matter: the middle key can become zz_a2 and still sort between
    // zz_a1 and zz_a5. With the arrow's row these three make the "settings 4 rows" that the case
    // expects in the notice.
    rawExec(path, "INSERT INTO settings VALUES ('zz_a1', 1, 1), ('zz_a3', 1, 3), ('zz_a5', 1, 5)");
    std::string root =
        pragma(path, "SELECT rootpage FROM sqlite_master WHERE name='sqlite_autoindex_settings_1'");
    ASSERT_FALSE(root.empty());
    std::string bytes = readFile(path);
    // SQLite counts pages from 1, so with 4096-byte pages root page 5 would begin at byte 16384.
    const std::size_t page = 4096 * (std::stoul(root) - 1);
    const std::size_t at = bytes.find("zz_a3", page);
    ASSERT_NE(at, std::string::npos);
    // The same key also stands in the table's own page. A match beyond this page would mean the
    // edit changes a row, not the index.
    ASSERT_LT(at, page + 4096);
    bytes[at + 4] = '2';
    writeFile(path, bytes);
    ASSERT_EQ(pragma(path, "PRAGMA quick_check"), "ok");
    ASSERT_NE(pragma(path, "PRAGMA integrity_check"), "ok");
}

// Another program holding the save's write lock (a second copy of the game, say).
struct Holder {
    // Static, so that take can serve as a case's plain fault function while the test body and
    // TearDown release the same connection.
    static inline sqlite3* db = nullptr;
    static void take(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the first
        // statement.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    // May run twice, or with no lock taken: the pointer is null again after the first call, and
    // sqlite3_close accepts null.
    static void release() {
        if (db) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }
};

struct Kept {
    int coins;
    int arrow;
    bool firstLevelDone;
};

// Saves and MovedAside both end with a file being written; they differ in whether the old file now
// stands under ".broken-1". PlaysInMemory leaves the file's bytes as they were.
enum class Outcome { Saves, PlaysInMemory, MovedAside };

// A null spoil or fault means that step is skipped. With both null, the case is the undamaged
// baseline.
struct SaveCase {
    const char* name;
    std::function<void(const std::string& path)> spoil;  // after the good save was written
    std::function<void(const std::string& path)> fault;  // on while the game plays
    bool faultAfterOpen;                                 // the fault starts once the save is open
    Kept kept;                                           // what the player has after opening
    Outcome outcome;
    // Matched as a part of the notice, so a case may give just its telling words. It is
    // dereferenced to test for emptiness and so must not be null.
    const char* told;             // what the notice says; empty: nothing is said
    // False skips the check after the relaunch; it does not assert that nothing was written.
    bool writtenOnceFaultClears;  // the next event after the fault is gone reaches the file
};

class Saves : public ::testing::TestWithParam<SaveCase> {
protected:
    // Comes before the first open, since a SQLite connection keeps the VFS it was opened with.
    void SetUp() override { FaultVfs::install(); }
    // Runs even when an ASSERT leaves the test early, so a fault or a held lock does not leak into
    // the next case.
    void TearDown() override {
        FaultVfs::reset();
        Holder::release();
    }
};

TEST_P(Saves, KeepWhatCanBeReadAndTellThePlayer) {
    const SaveCase& c = GetParam();
    engine::TempFolder dir;
    const std::string path = dir.file("kobar.db");
    writeGoodSave(path);
    if (c.spoil) c.spoil(path);
    // Taken after the spoiling and before the game opens the file, so it holds the damaged bytes.
    // It stays empty where a folder stands in the file's place, which turns off the comparison
    // below.
    const std::string before = fs::is_regular_file(path) ? readFile(path) : "";

    engine::LogCapture logs;
    if (c.fault && !c.faultAfterOpen) c.fault(path);
    // Optional, so the save can be closed midway through the test; built in place because its
    // notice handler captures its own address.
    std::optional<Save> save(std::in_place, path);
    if (c.fault && c.faultAfterOpen) c.fault(path);

    EXPECT_EQ(save->coins(), c.kept.coins);
    EXPECT_EQ(save->arrow(), c.kept.arrow);
    EXPECT_EQ(save->firstLevelDone(), c.kept.firstLevelDone);

    // The game plays on with what it has, whatever the file does.
    save->win(25);
    // (A balance at the top takes no more.)
    const int afterWin = c.kept.coins > INT_MAX - 25 ? c.kept.coins : c.kept.coins + 25;
    // 500 coins become 525, and INT_MAX stays where it is. The limit is compared by subtraction,
    // as adding 25 to INT_MAX would overflow.
    EXPECT_EQ(save->coins(), afterWin);
    EXPECT_TRUE(save->levels.isCompleted("k1_level2"));
    // A write that failed must not leave its transaction open, or later events would nest inside
    // it.
    EXPECT_EQ(save->db.transactionDepth(), 0);

    EXPECT_EQ(save->db.isSaving(), c.outcome != Outcome::PlaysInMemory);
    if (c.outcome == Outcome::PlaysInMemory && !before.empty()) {
        EXPECT_TRUE(readFile(path) == before) << "a passing fault changed the file";
    }
    EXPECT_EQ(fs::exists(path + ".broken-1"), c.outcome == Outcome::MovedAside);
    if (c.outcome == Outcome::MovedAside) {
        // The file set aside must be the damaged one byte for byte, not a repaired copy.
        EXPECT_TRUE(readFile(path + ".broken-1") == before);
    }
    if (*c.told) {
        ASSERT_EQ(save->notices.size(), 1u) << "one notice, not one per failed write";
        EXPECT_NE(save->notices.front().find(c.told), std::string::npos) << save->notices.front();
    } else {
        // The message is evaluated just when the check fails, which is when a notice exists, so
        // front() is not called on an empty vector.
        EXPECT_TRUE(save->notices.empty()) << save->notices.front();
    }

    // The fault passes; the next event tries the file again.
    FaultVfs::reset();
    Holder::release();
    save->win(5);
    // Closed before the relaunch; a save still open would make the next one a second copy of the
    // game, which plays in memory.
    save.reset();
    Save relaunch(path);
    if (c.writtenOnceFaultClears) {
        // For a save of 500 coins this is 530: the 25 won during the fault must arrive along with
        // the 5 won after it.
        EXPECT_EQ(relaunch.coins(), afterWin + 5);
        EXPECT_TRUE(relaunch.levels.isCompleted("k1_level2"));
    }
    // Where a folder still stands for the file or its journal, the check is left out.
    if (fs::is_regular_file(path) && !fs::is_directory(path + "-wal")) {
        EXPECT_EQ(pragma(path, "PRAGMA integrity_check"), "ok");
    }
}

const Kept kAll{500, 30, true};
// The arrow's 10 is the default that the fixture's read passes when no value is stored.
const Kept kNothing{0, 10, false};

// The case names become part of the test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Storage, Saves,
    ::testing::Values(
        SaveCase{"Intact", nullptr, nullptr, false, kAll, Outcome::Saves, "", true},
        SaveCase{"Truncated",
                 [](const std::string& p) { fs::resize_file(p, 3 * 4096); },
                 nullptr, false, kNothing, Outcome::MovedAside, "Your save was damaged", true},
        SaveCase{"RandomBytes", [](const std::string& p) { writeFile(p, garbage(8192)); }, nullptr, false,
                 kNothing, Outcome::MovedAside, "Your save was damaged", true},
        SaveCase{"IndexDamageOnlyIntegrityCheckSees", damageTheIndexOnly, nullptr, false, kAll,
                 Outcome::MovedAside, "settings 4 rows", true},
        SaveCase{"AnotherProgramsDatabase",
                 [](const std::string& p) {
                     // A sound SQLite file without the game's tables is treated like a damaged
                     // one: moved aside, with a fresh save begun.
                     fs::remove(p);
                     rawExec(p, "CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('x');");
                 },
                 nullptr, false, kNothing, Outcome::MovedAside, "Your save was damaged", true},
        SaveCase{"FolderInPlaceOfTheFile",
                 [](const std::string& p) {
                     // The file has to go first, as a directory cannot be created over it.
                     fs::remove(p);
                     fs::create_directory(p);
                 },
                 nullptr, false, kNothing, Outcome::PlaysInMemory,
                 "Progress cannot be saved: a folder stands where the save file belongs", false},
        SaveCase{"FolderInPlaceOfTheJournal", [](const std::string& p) { fs::create_directory(p + "-wal"); },
                 nullptr, false, kAll, Outcome::PlaysInMemory, "Progress cannot be saved", false},
        SaveCase{"ReadOnlyFile", nullptr, [](auto&) { FaultVfs::readOnly = true; }, false, kAll, Outcome::PlaysInMemory,
                 "Progress cannot be saved: the save file cannot be opened", true},
        SaveCase{"ReadOnlyFolder", nullptr, [](auto&) { FaultVfs::noNewFiles = true; }, false, kAll,
                 Outcome::PlaysInMemory, "Progress cannot be saved", true},
        SaveCase{"FullDiskAtLaunch", nullptr, [](auto&) { FaultVfs::failWrites = SQLITE_FULL; }, false, kAll,
                 Outcome::PlaysInMemory, "Progress cannot be saved: the storage is full", true},
        SaveCase{"FullDiskInPlay", nullptr, [](auto&) { FaultVfs::failWrites = SQLITE_FULL; }, true, kAll,
                 Outcome::PlaysInMemory, "Progress cannot be saved: the storage is full", true},
        SaveCase{"IoErrorInPlay", nullptr, [](auto&) { FaultVfs::failWrites = SQLITE_IOERR_WRITE; }, true, kAll,
                 Outcome::PlaysInMemory, "Progress cannot be saved: the storage failed", true},
        SaveCase{"BusyInPlay", nullptr, Holder::take, true, kAll, Outcome::PlaysInMemory,
                 "Progress cannot be saved: the save file is in use by another program", true},
        SaveCase{"NewerVersion", [](const std::string& p) { rawExec(p, "PRAGMA user_version=7"); }, nullptr,
                 false, kAll, Outcome::PlaysInMemory,
                 "Progress cannot be saved: it was made by a newer version of the game", false},
        SaveCase{"NewerColumns",
                 [](const std::string& p) { rawExec(p, "ALTER TABLE settings ADD COLUMN changed_at INTEGER"); },
                 nullptr, false, kAll, Outcome::PlaysInMemory, "newer version of the game", false},
        SaveCase{"ValuesOutOfRange",
                 [](const std::string& p) {
                     // Odd values are read into range without a notice: 3000000000 coins count as
                     // INT_MAX, a word for the arrow gives its default of 10, and a completion of
                     // 7 counts as done. The relaunch check is off, and its sum would overflow
                     // from INT_MAX.
                     rawExec(p,
                             "UPDATE store_balances SET balance = 3000000000 WHERE item_id = 'coins';"
                             "UPDATE settings SET value = 'thirty' WHERE key = 'arrow';"
                             "UPDATE level_completion SET completed = 7;");
                 },
                 nullptr, false, {INT_MAX, 10, true}, Outcome::Saves, "", false},
        SaveCase{"NegativeBalance",
                 [](const std::string& p) {
                     // A balance of -500 reads as 0 and the wins add to that 0: 25 after the
                     // first, 30 after the relaunch.
                     rawExec(p, "UPDATE store_balances SET balance = -500 WHERE item_id = 'coins'");
                 },
                 nullptr, false, {0, 30, true}, Outcome::Saves, "", true}),
    [](const ::testing::TestParamInfo<SaveCase>& test) { return std::string(test.param.name); });

// A kill's booking (its coins and a step of each kill achievement, one transaction) that meets a
// full disk at its commit is carried into memory whole; kills count on there and reach the file
// once it takes writes again.
TEST(SaveFaults, AKillsBookingThatMeetsAFullDiskIsKeptWhole) {
    FaultVfs::install();
    engine::TempFolder dir;
    const std::string path = dir.file("kobar.db");
    writeGoodSave(path);
    const char* const kills[] = {"kill1", "kill2", "kill3", "kill4"};
    // The outer transaction is opened first, so the gift and the four steps commit or fail
    // together. The result is that of the commit.
    auto book = [&kills](Save& save, engine::LocalGameServices& achievements) {
        engine::Transaction booking(save.db);
        save.store.giveItem("coins", 2);
        for (const char* id : kills) achievements.incrementAchievement(id, 1);
        return booking.commit();
    };
    // After n bookings there are 500 + 2n coins and n steps on each achievement, so a booking kept
    // in part shows up as a mismatch.
    auto expectKills = [&kills](Save& save, engine::LocalGameServices& achievements, int n) {
        EXPECT_EQ(save.coins(), 500 + 2 * n);
        for (const char* id : kills) EXPECT_EQ(achievements.progress(id).steps, n) << id;
    };
    {
        Save save(path);
        engine::LocalGameServices achievements(save.db);
        for (const char* id : kills) achievements.defineAchievement(id, 100);
        ASSERT_TRUE(book(save, achievements));
        FaultVfs::failWrites = SQLITE_FULL;
        // The commit still reports success on the full disk, because the booking lives on in
        // memory; the change shows in isSaving.
        EXPECT_TRUE(book(save, achievements));
        EXPECT_FALSE(save.db.isSaving());
        expectKills(save, achievements, 2);
        EXPECT_TRUE(book(save, achievements));
        expectKills(save, achievements, 3);
        FaultVfs::reset();
        // The first booking after the fault brings the file up to date with the two made while the
        // disk was full.
        EXPECT_TRUE(book(save, achievements));
        EXPECT_TRUE(save.db.isSaving());
    }
    Save relaunch(path);
    engine::LocalGameServices achievements(relaunch.db);
    // Four bookings give 508 coins and 4 steps each. The steps are read back without defining the
    // achievements again.
    expectKills(relaunch, achievements, 4);
}

TEST(SaveVersions, AnOldSaveIsBroughtUpToDateInOneTransactionAndKeepsEverything) {
    engine::TempFolder dir;
    const std::string path = dir.file("kobar.db");
    writeGoodSave(path);
    // Just the version mark goes back; the tables and rows stay as the good save left them.
    rawExec(path, "PRAGMA user_version=0");
    engine::LogCapture logs;
    {
        Save save(path);
        EXPECT_EQ(save.coins(), 500);
        EXPECT_TRUE(save.db.isSaving());
        EXPECT_TRUE(save.notices.empty());
    }
    // Read through a separate connection after the save has closed, so it shows what reached the
    // file.
    EXPECT_EQ(pragma(path, "PRAGMA user_version"), std::to_string(Database::kSchemaVersion));
    EXPECT_FALSE(fs::exists(path + ".broken-1"));
}

TEST(SaveVersions, ANewerSaveIsNeverWrittenEvenAtACheckpoint) {
    FaultVfs::install();
    engine::TempFolder dir;
    const std::string path = dir.file("kobar.db");
    writeGoodSave(path);
    rawExec(path, "PRAGMA user_version=7");
    // Read after the version was changed, so any difference later comes from the game.
    const std::string before = readFile(path);
    {
        Save save(path);
        save.win(100);
        save.db.checkpoint();
        // The win counts in memory, 500 + 100, while the file stays as it was.
        EXPECT_EQ(save.coins(), 600);
    }
    // Compared after the scope ends, so the closing of the save is covered as well as the
    // checkpoint.
    EXPECT_TRUE(readFile(path) == before);
}

}  // namespace
