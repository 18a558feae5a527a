#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

#include "SaveFixture.h"
#include "engine/base/Log.h"
#include "engine/platform/GameServices.h"
#include "engine/testing/TempFolder.h"
#include "support/FaultVfs.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using engine::test::FaultVfs;
using engine::test::readFile;
using namespace savetest;

namespace {

class PassingFaults : public ::testing::Test {
protected:
    void SetUp() override { FaultVfs::install(); }
    void TearDown() override { FaultVfs::reset(); }
    engine::TempFolder dir;
    std::string path = dir.file("kobar.db");
};

bool anyNoticeSays(const Save& save, const std::string& words) {
    for (const std::string& n : save.notices)
        if (n.find(words) != std::string::npos) return true;
    return false;
}

// A save that could not be written at launch plays on in memory; a table the game declares after
// the open (as the achievements are) must then be checked against the copy and the file alike,
// never taken for a newer game's, and the first event after the fault goes back to the file.
TEST_F(PassingFaults, AFaultAtLaunchThenALaterTableStillSavesOnceTheFaultPasses) {
    // A new player's first launch: the save is made then, and cannot be.
    FaultVfs::failWrites = SQLITE_FULL;
    FaultVfs::errorNumber = ENOSPC;
    {
        Save save(path);
        EXPECT_FALSE(save.db.isSaving());
        FaultVfs::reset();
        engine::LocalGameServices achievements(save.db);
        achievements.defineAchievement("kill1", 10);
        achievements.incrementAchievement("kill1", 3);
        save.win(25);
        EXPECT_TRUE(save.db.isSaving());
        ASSERT_EQ(save.notices.size(), 1u);
        EXPECT_EQ(save.notices.front(), "Progress cannot be saved: the storage is full.");
        EXPECT_FALSE(anyNoticeSays(save, "newer version"));
    }
    Save relaunch(path);
    engine::LocalGameServices achievements(relaunch.db);
    EXPECT_EQ(relaunch.coins(), 25);
    EXPECT_EQ(achievements.progress("kill1").steps, 3);
    EXPECT_TRUE(relaunch.notices.empty());
}

// Each notice names the fault the system really reported, and the log holds its words.
TEST_F(PassingFaults, TheReasonToldIsTheOneTheSystemGaveAndTheLogSaysItToo) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        bool atLaunch;  // on a fresh save (its first sync), else at a later event
        const char* told;
    } cases[] = {
        {"a full disk on a write",
         [] {
             FaultVfs::failWrites = SQLITE_FULL;
             FaultVfs::errorNumber = ENOSPC;
         },
         false, "the storage is full"},
        {"a full disk on a sync",
         [] {
             FaultVfs::failSyncs = SQLITE_IOERR_FSYNC;
             FaultVfs::errorNumber = ENOSPC;
         },
         true, "the storage is full"},
        {"a failing sync",
         [] {
             FaultVfs::failSyncs = SQLITE_IOERR_FSYNC;
             FaultVfs::errorNumber = EIO;
         },
         true, "the storage could not keep what was written (an input/output error)"},
        {"a failing write",
         [] {
             FaultVfs::failWrites = SQLITE_IOERR_WRITE;
             FaultVfs::errorNumber = EIO;
         },
         false, "the storage could not be written (an input/output error)"},
        {"a storage turned read-only",
         [] {
             FaultVfs::failWrites = SQLITE_IOERR_WRITE;
             FaultVfs::errorNumber = EROFS;
         },
         false, "the storage is read-only"},
        {"reads that keep failing", [] { FaultVfs::failReads = -1; }, false,
         "the storage could not be read (an input/output error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::TempFolder here;
        const std::string file = here.file("kobar.db");
        if (!c.atLaunch) writeGoodSave(file);
        engine::LogCapture logs;
        std::optional<Save> save;
        if (c.atLaunch) c.fault();
        save.emplace(file);
        if (!c.atLaunch) {
            c.fault();
            // A read that fails everywhere is met by the next read of a page not held in memory.
            save->db.close();
            save->db.open(file);
            save->win(25);
        }
        FaultVfs::reset();
        const std::string expected = std::string("Progress cannot be saved: ") + c.told + ".";
        ASSERT_EQ(save->notices.size(), 1u);
        EXPECT_EQ(save->notices.front(), expected);
        EXPECT_TRUE(logs.containsSubstring(expected));
        EXPECT_FALSE(fs::exists(file + ".broken-1")) << "a passing fault is never damage";
    }
}

// A read the disk failed once looks, to SQLite, like a malformed file. It is read again: nothing
// moves aside, nothing is lost, nobody is told, at launch or in play.
TEST_F(PassingFaults, AReadThatFailedOnceIsReadAgainNotTakenForDamage) {
    writeGoodSave(path);
    {
        FaultVfs::failReads = 1;
        Save save(path);
        EXPECT_TRUE(save.db.isSaving());
        EXPECT_EQ(save.coins(), 500);
        EXPECT_TRUE(save.firstLevelDone());
        // In play: the next page read fails once, inside a unit.
        save.db.close();
        save.db.open(path);
        FaultVfs::failReads = 1;
        save.win(25);
        EXPECT_TRUE(save.db.isSaving());
        EXPECT_TRUE(save.notices.empty()) << save.notices.front();
    }
    EXPECT_FALSE(fs::exists(path + ".broken-1"));
    Save relaunch(path);
    EXPECT_EQ(relaunch.coins(), 525);
    EXPECT_TRUE(relaunch.levels.isCompleted("k1_level2"));
}

// Reads that keep failing are still no damage: the file stays as it is, byte for byte, and at the
// next launch, the disk well again, everything is there.
TEST_F(PassingFaults, ReadsThatKeepFailingLeaveTheFileAsItIs) {
    writeGoodSave(path);
    const std::string before = readFile(path);
    {
        FaultVfs::failReads = -1;
        Save save(path);
        EXPECT_FALSE(save.db.isSaving());
        save.win(25);
        FaultVfs::reset();
        save.win(5);
    }
    EXPECT_TRUE(readFile(path) == before);
    EXPECT_FALSE(fs::exists(path + ".broken-1"));
    Save relaunch(path);
    EXPECT_EQ(relaunch.coins(), 500);
    EXPECT_EQ(relaunch.arrow(), 30);
}

// The copy a game plays on in memory is taken with the journal: commits not yet folded into the
// main file are in it, even where no -shm can be made beside the save (a read-only folder), and so
// nothing already won is presented again.
TEST_F(PassingFaults, TheCopyInMemoryHoldsTheCommitsStillInTheJournal) {
    writeGoodSave(path);
    engine::TempFolder elsewhere;
    const std::string moved = elsewhere.file("kobar.db");
    {
        Save save(path);
        save.win(25);  // in the journal only, while the game runs
        fs::copy_file(path, moved);
        fs::copy_file(path + "-wal", moved + "-wal");
    }
    ASSERT_FALSE(fs::exists(moved + "-shm"));
    FaultVfs::noShm = true;
    FaultVfs::under = elsewhere.path();
    Save save(moved);
    EXPECT_FALSE(save.db.isSaving());
    EXPECT_EQ(save.coins(), 525);
    EXPECT_TRUE(save.levels.isCompleted("k1_level2"));
    EXPECT_FALSE(anyNoticeSays(save, "latest progress could not be read"));
}

}  // namespace
