// The report's numbers from journals written by hand: what each cell says about a small set of runs.
#include <gtest/gtest.h>

#include <cmath>

#include "BalanceReport.h"
#include "common/BattleJournal.h"

using namespace balance;

namespace {

std::string line(int world, int level, bool won, int frames, float wall = 0, float progress = 0,
                 int coinsBefore = 0, int coinsAfter = 0, int arrow = 10) {
    BattleJournal::Entry e;
    e.world = world;
    e.level = level;
    e.won = won;
    e.frames = frames;
    e.wallPercent = wall;
    e.progress = won ? 100 : progress;
    e.coinsBefore = coinsBefore;
    e.coinsAfter = coinsAfter;
    e.goldAfter = won ? 3 : 0;
    e.powerUps = 2;
    e.addUpgrade("arrow", arrow);
    for (const char* name : {"fireball", "ice", "idol", "wall", "lightning"}) e.addUpgrade(name, 10);
    return BattleJournal::toJson(e);
}

JobOutput output(std::vector<std::string> lines, int status = 0) {
    return JobOutput{status, std::move(lines)};
}

TEST(BalanceReportTest, PercentilesGoLinearlyBetweenRanks) {
    EXPECT_TRUE(std::isnan(percentile({}, 0.5)));
    EXPECT_DOUBLE_EQ(percentile({5}, 0.9), 5);
    EXPECT_DOUBLE_EQ(percentile({4, 1, 3, 2}, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(percentile({4, 1, 3, 2}, 0.9), 3.7);
    EXPECT_DOUBLE_EQ(percentile({10, 20, 30}, 0), 10);
    EXPECT_DOUBLE_EQ(percentile({10, 20, 30}, 1), 30);
}

TEST(BalanceReportTest, ATinyRunGivesItsRowsTheirWinRatesTimesWallReachAndTries) {
    Plan plan;
    std::string why;
    plan.profiles = {*PlayerSkill::parse("casual", &why)};
    plan.levels = {{1, 1}, {1, 2}};
    plan.runs = 3;
    const std::vector<Job> jobs = makeJobs(plan);
    ASSERT_EQ(jobs.size(), 9u);
    ASSERT_TRUE(jobs[0].campaign && jobs[2].campaign && !jobs[3].campaign);
    ASSERT_EQ(jobs[3].level, (LevelId{1, 1}));
    ASSERT_EQ(jobs[6].level, (LevelId{1, 2}));

    const std::vector<JobOutput> outputs = {
        // Campaigns: 1-1 on the second try then 1-2 at once; 1-1 at once, then a purchase, then 1-2
        // lost twice; 1-1 on the third try.
        output({line(1, 1, false, 600, 0, 50, 0, 10), line(1, 1, true, 600, 50, 0, 10, 300),
                line(1, 2, true, 600, 50, 0, 300, 700), "{\"stop\":\"campaign completed\"}"}),
        output({line(1, 1, true, 600, 50, 0, 0, 500), line(1, 2, false, 600, 0, 30, 100, 150, 20),
                line(1, 2, false, 600, 0, 30, 150, 200, 20), "{\"stop\":\"gave up\"}"}),
        output({line(1, 1, false, 600), line(1, 1, false, 600), line(1, 1, true, 600, 90)}),
        // 1-1 from a fresh save: two wins of 10 and 30 s, a loss of 20 s that got 40% of the way.
        output({line(1, 1, true, 600, 80, 0, 0, 300), "{\"stop\":\"battle limit\"}"}),
        output({line(1, 1, false, 1200, 0, 40, 0, 30)}),
        output({line(1, 1, true, 1800, 60, 0, 0, 330)}),
        // 1-2: a loss, a game cut at its frame limit, a game that failed.
        output({line(1, 2, false, 900, 0, 10)}),
        output({}),
        output({line(1, 2, true, 60)}, 1),
    };
    const Report r = buildReport(plan, jobs, outputs, ReportMeta{"abc", 4, 2, 2});
    EXPECT_EQ(r.failedRuns, 1);

    const LevelRow& first = r.rows[0][0];
    EXPECT_EQ(first.runs, 3);
    EXPECT_EQ(first.wins, 2);
    EXPECT_DOUBLE_EQ(first.medianSeconds, 20);
    EXPECT_DOUBLE_EQ(first.p90Seconds, 28);
    EXPECT_DOUBLE_EQ(first.wallLeft, 70);
    EXPECT_DOUBLE_EQ(first.lostProgress, 40);
    EXPECT_DOUBLE_EQ(first.coins, 220);
    EXPECT_EQ(first.campaignsReached, 3);
    EXPECT_EQ(first.campaignsWon, 3);
    EXPECT_DOUBLE_EQ(first.medianTries, 2);

    const LevelRow& second = r.rows[0][1];
    EXPECT_EQ(second.runs, 2) << "the failed game is left out";
    EXPECT_EQ(second.unfinished, 1);
    EXPECT_EQ(second.wins, 0);
    EXPECT_TRUE(std::isnan(second.wallLeft));
    EXPECT_EQ(second.campaignsReached, 2);
    EXPECT_EQ(second.campaignsWon, 1);

    const CampaignSummary& c = r.campaigns[0];
    EXPECT_EQ(c.runs, 3);
    EXPECT_EQ(c.completed, 1);
    EXPECT_EQ(c.gaveUp, 1);
    EXPECT_EQ(c.cut, 1);
    EXPECT_DOUBLE_EQ(c.coinsSpent, 400.0 / 3) << "500 after 1-1, 100 before 1-2";
    EXPECT_DOUBLE_EQ(c.finalUpgrades[0], 1.0 / 3);
    ASSERT_EQ(c.along.size(), 3u);
    EXPECT_EQ(c.along[1].runs, 3);
    EXPECT_EQ(c.along[2].runs, 1);
    EXPECT_DOUBLE_EQ(c.along[2].coinsEarned, 700);

    EXPECT_EQ(hardestLevels(r, 0, 2), (std::vector<LevelId>{{1, 2}, {1, 1}}));
    const std::string md = markdown(r);
    EXPECT_NE(md.find("| 1-1 | casual | 67% | 0:20 | 0:28 | 70% | 40% | 220 | 2.0 | 2.0 | 2 |"),
              std::string::npos)
        << md;
    EXPECT_NE(md.find("| 1-2 | casual | 0% (1 cut) | 0:15 | 0:15 | - | 10% |"), std::string::npos) << md;
    EXPECT_NE(md.find("| 1 (1/2) |"), std::string::npos);
    EXPECT_NE(md.find("**Games that failed: 1**"), std::string::npos);
    EXPECT_EQ(md.find("| 1-3 |"), std::string::npos) << "no row for a level nobody played";
}

TEST(BalanceReportTest, ALineThatIsNotTheJournalsIsRefused) {
    RunResult run;
    std::string why;
    EXPECT_FALSE(parseJournal({"{\"world\":1}"}, run, why));
    EXPECT_FALSE(parseJournal({"battle won"}, run, why));
    std::string bad = line(1, 1, true, 60);
    bad.replace(bad.find("\"level\":1"), 9, "\"level\":11");
    EXPECT_FALSE(parseJournal({bad}, run, why));
    EXPECT_TRUE(parseJournal({line(4, 10, true, 60), "{\"stop\":\"gave up\"}"}, run, why)) << why;
    EXPECT_EQ(run.stop, "gave up");
    EXPECT_EQ(run.battles.at(0).level, (LevelId{4, 10}));
}

}  // namespace
