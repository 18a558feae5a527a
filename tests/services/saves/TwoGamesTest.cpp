#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "SaveFixture.h"
#include "engine/platform/GameServices.h"
#include "engine/testing/TempFolder.h"

using namespace savetest;

namespace {

// Two copies of the game on one save: the second sees the first's lock, reads the save, says so,
// and keeps what it plays in memory; the file holds exactly what the first booked.
TEST(TwoGames, TheSecondSaysTheSaveIsInUseAndBooksNothingInIt) {
    engine::TempFolder dir;
    const std::string path = dir.file("kobar.db");
    writeGoodSave(path);
    {
        Save first(path);
        Save second(path);
        EXPECT_TRUE(first.db.isSaving());
        EXPECT_FALSE(second.db.isSaving());
        ASSERT_EQ(second.notices.size(), 1u);
        EXPECT_EQ(second.notices.front(),
                  "Progress cannot be saved: the save is in use by another copy of the game.");
        EXPECT_TRUE(first.notices.empty());
        EXPECT_EQ(second.coins(), 500) << "it plays on from what the save holds";

        first.win(10);
        second.win(20);
        second.win(20);
        first.win(10);
        second.db.checkpoint();  // at its exit: still nothing of it reaches the file
        EXPECT_EQ(first.coins(), 520);
        EXPECT_EQ(second.coins(), 540);
    }
    // With the first gone the save is free: the next game saves as usual.
    Save relaunch(path);
    EXPECT_TRUE(relaunch.db.isSaving());
    EXPECT_TRUE(relaunch.notices.empty());
    EXPECT_EQ(relaunch.coins(), 520);
    EXPECT_EQ(relaunch.settings.getIntegerForKey("total_number_of_kills"), 2);
}

// Even a writer that takes no lock (a tool on the file, another program) loses nothing to the
// game: counts, balances and achievement steps are added in the save to what it holds at that
// moment, never written back from what the game read before.
TEST(TwoGames, CountsAndStepsAreAddedInTheSaveSoAnotherWritersAreKept) {
    engine::TempFolder dir;
    const std::string path = dir.file("kobar.db");
    writeGoodSave(path);
    Save save(path);
    engine::LocalGameServices achievements(save.db);
    achievements.defineAchievement("kill1", 100);
    std::vector<std::string> unlocked;
    achievements.setUnlockListener([&](std::string_view id) { unlocked.emplace_back(id); });

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 1000);
    auto otherWrites = [other](const char* sql) {
        ASSERT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    };

    save.settings.addToInteger("total_number_of_kills", 7);
    achievements.incrementAchievement("kill1", 1);
    achievements.incrementAchievement("kill1", 1);
    save.store.giveItem("coins", 10);
    otherWrites(
        "UPDATE settings SET value = value + 5 WHERE key = 'total_number_of_kills';"
        "UPDATE achievements SET steps = steps + 40 WHERE id = 'kill1';"
        "UPDATE store_balances SET balance = balance + 100 WHERE item_id = 'coins';");
    save.settings.addToInteger("total_number_of_kills", 3);
    achievements.incrementAchievement("kill1", 1);
    save.store.giveItem("coins", 10);

    EXPECT_EQ(save.settings.getIntegerForKey("total_number_of_kills"), 15);
    EXPECT_EQ(achievements.progress("kill1").steps, 43);
    EXPECT_EQ(save.coins(), 620);

    // The other writer takes the achievement to its last step; the game's next kill completes it,
    // once, and tells of it once.
    otherWrites("UPDATE achievements SET steps = 99 WHERE id = 'kill1'");
    achievements.incrementAchievement("kill1", 1);
    achievements.incrementAchievement("kill1", 1);
    EXPECT_EQ(achievements.progress("kill1").steps, 100);
    EXPECT_TRUE(achievements.progress("kill1").unlocked);
    EXPECT_EQ(unlocked, std::vector<std::string>{"kill1"});
    sqlite3_close(other);
}

// A count added in the save keeps the reads' rules: it stops at the ends of the int range, and a
// value stored in another form counts as the reads make it out.
TEST(TwoGames, ACountAddedInTheSaveStopsAtTheEndsAndReadsOddValuesAsTheReadsDo) {
    engine::TempFolder dir;
    const std::string path = dir.file("kobar.db");
    writeGoodSave(path);
    struct Case {
        const char* stored;  // the value's SQL, or nullptr for no row
        int add;
        int expected;
    } cases[] = {
        {nullptr, 0, 0},
        {nullptr, 7, 7},
        {"5", 7, 12},
        {"2147483640", 100, INT_MAX},
        {"-2147483640", -100, INT_MIN},
        {"'12'", 3, 15},
        {"12.6", 1, 14},
        {"'many'", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        rawExec(path, "DELETE FROM settings WHERE key = 'kills'");
        if (c.stored) {
            const std::string sql = std::string("INSERT INTO settings VALUES ('kills', 1, ") + c.stored + ")";
            rawExec(path, sql.c_str());
        }
        Save save(path);
        save.settings.addToInteger("kills", c.add);
        EXPECT_EQ(save.settings.getIntegerForKey("kills"), c.expected);
    }
}

}  // namespace
