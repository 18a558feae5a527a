/*
 * Feeds hand-made battle results to a journal and checks two things: after which battle a run is
 * told to stop, with the reason, and the exact text that reaches the log. The stop table never
 * opens a file, so the stop decision must work without a log. The second test opens one, records
 * two battles under a limit of two and reads the file back once it is closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/BattleJournal.h"
#include "engine/testing/TempFolder.h"
#include "support/Files.h"

namespace {

// The other fields keep their defaults; the line for 4-1 in the last test shows these as zeros,
// false and empty objects.
BattleJournal::Entry battle(int world, int level, bool won) {
    BattleJournal::Entry e;
    e.world = world;
    e.level = level;
    e.won = won;
    return e;
}

TEST(BattleJournalTest, ARunStopsAtItsLimitAtTheLastLevelsWinOrWhenPatienceRunsOut) {
    struct Case {
        const char* name;
        int limit, patience;
        std::vector<BattleJournal::Entry> battles;
        int stopsAfter;  // battles recorded when the stop came; 0 for none
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"one battle", 1, 0, {battle(2, 3, false)}, 1, "battle limit"},
        {"no limit", 0, 0, {battle(1, 1, true), battle(1, 2, false), battle(1, 2, true)}, 0, ""},
        {"the last level won",
         0,
         5,
         {battle(4, 9, true), battle(4, 10, false), battle(4, 10, true)},
         3,
         "campaign completed"},
        {"patience counts losses at one level",
         0,
         3,
         {battle(1, 3, false), battle(1, 3, true), battle(1, 4, false), battle(1, 4, false),
          battle(1, 4, false)},
         5,
         "gave up"},
        {"a new level starts the count again",
         0,
         2,
         {battle(1, 3, false), battle(1, 3, true), battle(1, 4, false)},
         0,
         ""},
        {"the first reason stands", 2, 1, {battle(1, 1, false), battle(1, 1, true)}, 1, "gave up"},
        {"a won level played between the tries does not start it again",
         0,
         3,
         {battle(1, 4, false), battle(1, 1, true), battle(1, 4, false), battle(1, 1, false),
          battle(1, 4, false)},
         5,
         "gave up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new journal for each case, since the battle count, the losses and the reason carry
        // over from one record to the next.
        BattleJournal j;
        j.setBattleLimit(c.limit);
        j.setPatience(c.patience);
        int stoppedAt = 0;
        for (const BattleJournal::Entry& e : c.battles) {
            j.record(e);
            // Keeps only the first stop, while recording goes on after it. With limit 2 and
            // patience 1, the loss at 1-1 stops the run at battle 1; the second battle reaches the
            // limit, yet the reason must still be "gave up".
            if (j.stopRequested() && stoppedAt == 0) stoppedAt = j.battles();
        }
        EXPECT_EQ(stoppedAt, c.stopsAfter);
        EXPECT_EQ(j.stopReason(), c.reason);
    }
}

TEST(BattleJournalTest, EachBattleIsOneJsonLineAndTheStopOneMore) {
    engine::TempFolder dir;
    BattleJournal j;
    ASSERT_TRUE(j.open(dir.file("battles.jsonl")));
    j.setBattleLimit(2);
    BattleJournal::Entry e = battle(3, 10, true);
    e.frames = 7201;
    e.wallPercent = 62.5f;
    e.progress = 100;
    e.coinsBefore = 10;
    e.coinsAfter = 1010;
    e.goldAfter = 3;
    e.powerUps = 4;
    e.shots = 321;
    e.addUpgrade("arrow", 30);
    e.addUpgrade("lightning", 10);
    // Too large for 32 bits, so a clock narrowed on its way to the file would show.
    e.at = 123456789012LL;
    e.wave = 17;
    e.bossOut = true;
    // The index is one less than the key written: [2] comes out as "3" and [12] as "13". Types
    // that took nothing are left out.
    e.wallTakenBy[2] = 12;
    e.wallTakenBy[12] = 75.5f;
    j.record(e);
    j.record(battle(4, 1, false));
    j.close();
    const std::string text = engine::test::readFile(dir.file("battles.jsonl"));
    EXPECT_EQ(
        text,
        "{\"world\":3,\"level\":10,\"won\":true,\"frames\":7201,\"wall\":62.5,\"progress\":100.0,"
        "\"coinsBefore\":10,\"coinsAfter\":1010,\"goldBefore\":0,\"goldAfter\":3,\"powerUps\":4,\"shots\":"
        "321,"
        "\"upgrades\":{\"arrow\":30,\"lightning\":10},"
        "\"at\":123456789012,\"wave\":17,\"boss\":true,\"blows\":{\"3\":12.0,\"13\":75.5}}\n"
        "{\"world\":4,\"level\":1,\"won\":false,\"frames\":0,\"wall\":0.0,\"progress\":0.0,"
        "\"coinsBefore\":0,\"coinsAfter\":0,\"goldBefore\":0,\"goldAfter\":0,\"powerUps\":0,\"shots\":0,"
        "\"upgrades\":{},\"at\":0,\"wave\":0,\"boss\":false,\"blows\":{}}\n"
        "{\"stop\":\"battle limit\"}\n");
    // The parent folders do not exist; open reports that by returning false.
    EXPECT_FALSE(j.open(dir.file("no/such/folder/battles.jsonl")));
}

}  // namespace
