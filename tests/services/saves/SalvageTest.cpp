#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "SaveFixture.h"
#include "engine/base/Log.h"
#include "engine/platform/GameServices.h"
#include "engine/testing/TempFolder.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using engine::test::readFile;
using engine::test::writeFile;
using namespace savetest;

namespace {

const char* const kAchievements[] = {"kill1", "kill2", "kill3", "kill4", "ice"};

// Zeroes one page of the file, found by what stands on it.
void zeroPageOf(const std::string& path, const char* indexName) {
    const std::string sql =
        std::string("SELECT rootpage FROM sqlite_master WHERE name = '") + indexName + "'";
    const std::string root = pragma(path, sql.c_str());
    ASSERT_FALSE(root.empty()) << indexName;
    std::string bytes = readFile(path);
    const std::size_t page = 4096 * (std::stoul(root) - 1);
    ASSERT_LE(page + 4096, bytes.size());
    bytes.replace(page, 4096, std::string(4096, '\0'));
    writeFile(path, bytes);
    ASSERT_NE(pragma(path, "PRAGMA integrity_check"), "ok");
}

// A save damaged where only an index lives: it is moved aside, and every row of every table that
// can be read comes into the fresh one. The achievements' table is declared after the save opens,
// as in the game, and a table of no owner is kept as it was found, index and all.
TEST(Salvage, AZeroedIndexPageLosesNoAchievementAndNoTable) {
    engine::TempFolder dir;
    const std::string path = dir.file("kobar.db");
    {
        Save save(path);
        engine::LocalGameServices achievements(save.db);
        int steps = 1;
        for (const char* id : kAchievements) {
            achievements.defineAchievement(id, 1000);
            achievements.incrementAchievement(id, static_cast<unsigned>(steps));
            steps *= 3;
        }
        achievements.defineAchievement("nri_defeated", 0);
        achievements.unlockAchievement("nri_defeated");
        save.store.giveItem("coins", 300);
    }
    rawExec(path,
            "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL);"
            "CREATE INDEX notes_body ON notes (body);"
            "INSERT INTO notes (body) VALUES ('first'), ('second');");
    zeroPageOf(path, "sqlite_autoindex_achievements_1");

    engine::LogCapture logs;
    Save save(path);
    engine::LocalGameServices achievements(save.db);
    EXPECT_TRUE(fs::exists(path + ".broken-1"));
    EXPECT_TRUE(save.db.isSaving());
    int steps = 1;
    for (const char* id : kAchievements) {
        EXPECT_EQ(achievements.progress(id).steps, steps) << id;
        steps *= 3;
    }
    EXPECT_TRUE(achievements.progress("nri_defeated").unlocked);
    EXPECT_EQ(save.coins(), 300);
    ASSERT_EQ(save.notices.size(), 1u);
    EXPECT_NE(save.notices.front().find("achievements 6 rows"), std::string::npos) << save.notices.front();
    EXPECT_NE(save.notices.front().find("notes 2 rows (kept as found)"), std::string::npos);
    EXPECT_EQ(save.notices.front().find("lost"), std::string::npos);

    save.db.close();
    EXPECT_EQ(pragma(path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(pragma(path, "SELECT group_concat(body, ',') FROM notes ORDER BY id"), "first,second");
    EXPECT_EQ(pragma(path, "SELECT count(*) FROM sqlite_master WHERE name = 'notes_body'"), "1");
}

}  // namespace
