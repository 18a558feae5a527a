// The report's numbers from journals written by hand: what each cell says about a small set of runs.
#include <gtest/gtest.h>

#include <cmath>

#include "BalanceReport.h"
#include "ReportMarkdown.h"
#include "common/BattleJournal.h"

using namespace balance;

namespace {

// Builds battle journals line by line, wraps them as job outputs and compares the resulting report
// with figures worked out by hand. `line` makes one battle, `campaign` strings battles into a
// whole run, and `output` adds the exit status. Each test gets its jobs from `makeJobs`, supplies
// one output per job in the same order, passes both to `buildReport` and then looks for exact rows
// in the text from `markdown`. The last test feeds lines straight to `parseJournal`. The constant
// is an hour at 60 frames a second, 60 * 60 * 60, so a battle of 600 frames reads as 10 seconds.
constexpr long long kHour = 216000;  // frames

// One battle line of the journal, as the game writes it.
std::string line(int world, int level, bool won, int frames = 600, long long at = 0, int coinsBefore = 0,
                 int coinsAfter = 0, int wave = 0, bool boss = false,
                 std::vector<std::pair<int, float>> blows = {}) {
    BattleJournal::Entry e;
    e.world = world;
    e.level = level;
    e.won = won;
    e.frames = frames;
    // Fixed by the outcome, so the rows can be predicted: wins leave 50% of the wall and losses
    // stop at 40% progress, the "50% | 40%" the fresh row expects.
    e.wallPercent = won ? 50 : 0;
    e.progress = won ? 100 : 40;
    e.coinsBefore = coinsBefore;
    e.coinsAfter = coinsAfter;
    e.goldAfter = won ? 3 : 0;
    e.powerUps = 2;
    e.addUpgrade("arrow", 10);
    for (const char* name : {"fireball", "ice", "idol", "wall", "lightning"}) e.addUpgrade(name, 10);
    e.at = at;
    e.wave = wave;
    e.bossOut = boss;
    // Blow types count from 1 while the array counts from 0, so type 17 lands in slot 16. A type
    // of 0 would wrap round to a huge index.
    for (const auto& [type, life] : blows) e.wallTakenBy[static_cast<std::size_t>(type - 1)] = life;
    return BattleJournal::toJson(e);
}

// A status other than 0 marks the game as failed, and the report then leaves its battles out.
JobOutput output(std::vector<std::string> lines, int status = 0) {
    return JobOutput{status, std::move(lines), {}};
}

// The last line of a campaign's journal. It tells a finished campaign from a stuck one, which the
// battles alone would not say.
const std::string kCompleted = "{\"stop\":\"campaign completed\"}";
const std::string kStuck = "{\"stop\":\"gave up\"}";

// One profile and the single level 1-1 keep the job list small enough to count by hand. `patience`
// is the number of losses after which the fixed persistence gives up. The parse result is
// dereferenced unchecked, so the profile text must stay valid.
Plan tinyPlan(int runs, int patience) {
    Plan plan;
    std::string why;
    plan.profiles = {*PlayerSkill::parse("regular:patience=" + std::to_string(patience), &why)};
    plan.levels = {{1, 1}};
    plan.runs = runs;
    return plan;
}

// A campaign that loses 1-1 `losses` times, then wins it and the rest of the campaign at once,
// an hour of play a battle, half of it fighting.
std::vector<std::string> campaign(int losses, bool finishes = true) {
    std::vector<std::string> lines;
    long long at = 0;
    for (int i = 0; i < losses; ++i) {
        at += kHour;
        // Each loss falls one wave later than the last, from wave 7, and splits the wall's damage
        // 60 to 40 between types 1 and 13. Three losses give waves 7, 8 and 9. A loss earns 50
        // coins.
        lines.push_back(
            line(1, 1, false, static_cast<int>(kHour / 2), at, 0, 50, 7 + i, false, {{1, 60}, {13, 40}}));
    }
    // Forty wins cover worlds 1 to 4 with ten levels each: l = 0 is 1-1, l = 10 is 2-1 and l = 39
    // is 4-10. An unfinished campaign wins 1-1 alone and then stops.
    for (int l = 0; l < (finishes ? 40 : 1); ++l) {
        at += kHour;
        lines.push_back(line(l / 10 + 1, l % 10 + 1, true, static_cast<int>(kHour / 2), at, 0, 400));
    }
    lines.push_back(finishes ? kCompleted : kStuck);
    return lines;
}

TEST(BalanceReportTest, EachPersistenceFollowsTheSameCampaignsAndStopsWhereItsPlayerWould) {
    // Patience 2: the campaigns that lose 1-1 twice give up there; never giving up, all finish but
    // the stuck one.
    Plan plan = tinyPlan(4, 2);
    // Without fresh games each of the four runs is one campaign job, so the outputs below pair off
    // with the jobs one to one.
    plan.fresh = false;
    const std::vector<Job> jobs = makeJobs(plan);
    ASSERT_EQ(jobs.size(), 4u);
    const std::vector<JobOutput> outputs = {output(campaign(0)), output(campaign(1)), output(campaign(3)),
                                            output(campaign(5, false))};
    const Report r = buildReport(plan, jobs, outputs, ReportMeta{"abc", 4, 2, 2, 1});
    const auto& c = r.sides[0].campaigns[0];

    const CampaignFigures& never = c[static_cast<std::size_t>(Persistence::kNever)];
    EXPECT_EQ(never.runs, 4);
    EXPECT_EQ(never.finished, 3);
    EXPECT_EQ(never.stuck, 1);
    // One hour a battle, so the hours are losses plus wins: 0 + 40, 1 + 40, 3 + 40 and, for the
    // stuck one, 5 + 1.
    EXPECT_EQ(never.hoursPlayed, (std::vector<double>{40, 41, 43, 6}));
    EXPECT_EQ(never.hoursFighting, (std::vector<double>{20, 20.5, 21.5, 3}));
    EXPECT_DOUBLE_EQ(never.hoursBetween[2], 21.5);
    EXPECT_TRUE(std::isinf(never.hoursToFinish[3]));
    // The times rank 40, 41, 43, infinity. An infinite time keeps the unfinished run in the
    // ranking instead of dropping it, which would pull the median down to 41.
    EXPECT_DOUBLE_EQ(never.toFinish.median, 42) << "between 41 and 43: the unfinished one ranks last";
    EXPECT_EQ(never.levelsWon, (std::vector<double>{40, 40, 40, 1}));

    const CampaignFigures& fixed = c[static_cast<std::size_t>(Persistence::kFixed)];
    EXPECT_EQ(fixed.finished, 2);
    EXPECT_EQ(fixed.gaveUp, 2);
    // The same journals, cut at the second loss in a row: the runs with 3 and 5 losses count just
    // 2 battles and no level won, though their journals go on.
    EXPECT_EQ(fixed.battles, (std::vector<double>{40, 41, 2, 2}));
    EXPECT_EQ(fixed.levelsWon, (std::vector<double>{40, 40, 0, 0}));
    // The cut applies to coins too: the two that gave up earned 2 * 50 each, and the mean is taken
    // over all four runs.
    EXPECT_DOUBLE_EQ(fixed.coinsEarned, (40 * 400 + (50 + 40 * 400) + 100 + 100) / 4.0);

    // Along the campaigns: losses before the first win and where they broke.
    const LevelRow& first = r.sides[0].rows[0][0];
    EXPECT_EQ(first.campaignsReached, 4);
    EXPECT_EQ(first.campaignsWon, 4);
    EXPECT_EQ(first.lossesBeforeWin, (std::vector<double>{0, 1, 3, 5}));
    const BreachRow& breach = r.sides[0].breaches[0][0];
    EXPECT_EQ(breach.lost, 9);
    EXPECT_DOUBLE_EQ(breach.wave.median, 8) << "waves 7; 7, 8, 9; 7 to 11";
    ASSERT_EQ(breach.shares.size(), 2u);
    EXPECT_EQ(breach.shares[0].first, 1);
    EXPECT_DOUBLE_EQ(breach.shares[0].second, 0.6);
    ASSERT_EQ(r.sides[0].runsAlong[0].size(), 4u);
    // The second campaign loses its first battle and wins its second, so it has no level after one
    // step and one level after two.
    EXPECT_EQ(r.sides[0].runsAlong[0][1][1], (std::pair<double, double>{1, 0}));
    EXPECT_EQ(r.sides[0].runsAlong[0][1][2], (std::pair<double, double>{2, 1}));
    EXPECT_EQ(r.sides[0].along[0][40].runs, 3) << "the stuck campaign played 6 battles";

    const std::string md = markdown(r);
    EXPECT_NE(
        md.find(
            "| regular:patience=2 | never gives up | 75% (30-95) | 42.0 (40.8-unfinished) | 40 (30.25-40) |"),
        std::string::npos)
        << md;
    EXPECT_NE(md.find("| regular:patience=2 | gives up after 2 | 50% (15-85) |"), std::string::npos) << md;
    // The hours' spread asks for 6 runs, but a median with one in four unfinished stays a finished
    // campaign's only once 75% finished is known to be over one half.
    EXPECT_NE(
        md.find("- regular:patience=2, never gives up: 12 runs (median 42.0 h, quartiles 40.8-unfinished; "
                "as many for the share finished, 75%, to be known over one half)"),
        std::string::npos)
        << md;
    EXPECT_NE(md.find("| 1-1 | regular:patience=2 | 9 | 8 (7-9) | 0% | warrior 1 60%, big guy 13 40% |"),
              std::string::npos)
        << md;
}

TEST(BalanceReportTest, AFreshRowHasItsIntervalItsQuartilesAndLeavesAFailedGameOut) {
    Plan plan = tinyPlan(4, 5);
    plan.campaign = false;
    const std::vector<Job> jobs = makeJobs(plan);
    ASSERT_EQ(jobs.size(), 4u);
    const std::vector<JobOutput> outputs = {
        output({line(1, 1, true, 600), "{\"stop\":\"battle limit\"}"}),
        output({line(1, 1, false, 1200, 0, 0, 30, 4, true, {{2, 100}})}),
        output({line(1, 1, true, 1800)}),
        output({line(1, 1, true, 60)}, 1),
    };
    const Report r = buildReport(plan, jobs, outputs, ReportMeta{"abc", 4, 2, 2, 1});
    // The fourth game has a winning line but exit status 1. Were it counted, the row would show 4
    // runs and 3 wins.
    EXPECT_EQ(r.failedRuns, 1);
    const LevelRow& row = r.sides[0].rows[0][0];
    EXPECT_EQ(row.runs, 3);
    EXPECT_EQ(row.wins, 2);
    // At 60 frames a second the two wins last 10 and 30 seconds and the loss 20, which gives a
    // median of 20 and a lower quartile of 15.
    EXPECT_DOUBLE_EQ(row.time.median, 20);
    EXPECT_DOUBLE_EQ(row.time.q1, 15);
    EXPECT_EQ(r.sides[0].breaches[0][0].lost, 1) << "without campaigns the fresh losses say where";
    const std::string md = markdown(r);
    EXPECT_NE(md.find("| 1-1 | regular:patience=5 | 67% (21-94) | 0:20 (0:15-0:25) | 50% | 40% |"),
              std::string::npos)
        << md;
    EXPECT_NE(md.find("| 1-1 | regular:patience=5 | 1 | 4 | 100% | warrior 2 100% |"), std::string::npos)
        << md;
    EXPECT_NE(md.find("**Games that failed: 1**"), std::string::npos);
    EXPECT_EQ(md.find("## The campaign in time"), std::string::npos);
    EXPECT_EQ(md.find("| 1-2 |"), std::string::npos) << "no row for a level nobody played";
    EXPECT_EQ(markdownBodyStart(md), md.find("## Players"));
}

TEST(BalanceReportTest, AComparisonMarksWhatTheChangeMovedByMoreThanChanceAndNothingElse) {
    Plan plan = tinyPlan(12, 3);
    plan.sides = {Side{"A", "", "a.json", "a.json", {}}, Side{"B", "/b.json", "b.json", "b.json", {}}};
    const std::vector<Job> jobs = makeJobs(plan);
    // Two sides, twelve runs, and for each run one campaign and one fresh game of 1-1: 2 * 12 * 2
    // = 48.
    ASSERT_EQ(jobs.size(), 48u);
    EXPECT_EQ(jobs[0].seed, jobs[1].seed) << "A and B play the same seeds";
    EXPECT_NE(jobs[0].side, jobs[1].side);
    std::vector<JobOutput> outputs;
    // Outputs are chosen by each job's own side and kind, so the loop holds whatever order
    // `makeJobs` uses. The fresh times vary with the run number, not the side, which gives both
    // sides the same set of times.
    for (const Job& j : jobs) {
        if (j.campaign)
            // B's campaigns lose 1-1 once, A's eight times; all finish.
            outputs.push_back(output(campaign(j.side == 1 ? 1 : 8)));
        else
            // 1-1 from a fresh save is won every time by both.
            outputs.push_back(output({line(1, 1, true, 600 + j.run)}));
    }
    const Report r = buildReport(plan, jobs, outputs, ReportMeta{"abc", 4, 2, 2, 1});
    const Differences& d = r.differences;
    ASSERT_TRUE(d.compared);
    const CampaignDifferences& never = d.campaigns[0][static_cast<std::size_t>(Persistence::kNever)];
    // Never giving up, A takes 8 + 40 = 48 hours and B 1 + 40 = 41 in every run, so the hours and
    // battles differ while the share finished is the same.
    EXPECT_TRUE(never.toFinish.marked) << never.toFinish.p;
    EXPECT_TRUE(never.battles.marked);
    EXPECT_FALSE(never.finished.marked);
    EXPECT_DOUBLE_EQ(never.finished.p, 1);
    const CampaignDifferences& fixed = d.campaigns[0][static_cast<std::size_t>(Persistence::kFixed)];
    EXPECT_TRUE(fixed.finished.marked) << "A gives up at its third loss, B never loses three";
    // Both sides win all twelve fresh games, so there is no difference to mark and p is exactly 1.
    EXPECT_FALSE(d.levels[0][0].winRate.marked);
    EXPECT_DOUBLE_EQ(d.levels[0][0].winRate.p, 1);
    EXPECT_FALSE(d.levels[0][0].time.marked) << "the same times";
    EXPECT_GT(d.tests, 10);

    const std::string md = markdown(r);
    EXPECT_NE(md.find("## What B changed"), std::string::npos);
    EXPECT_NE(
        md.find(
            "| regular:patience=3 | never gives up | 100% (76-100) → 100% (76-100) | 48.0 h (48.0-48.0) → "
            "41.0 h (41.0-41.0) | -7.0 h (-7.0 to -7.0) | 40 (40-40) → 40 (40-40) | +0 (+0 to +0) |"),
        std::string::npos)
        << md;
    // Where A never finishes its median is unfinished, with no unit and no interval to give.
    EXPECT_NE(
        md.find("| regular:patience=3 | gives up after 3 | 0% (0-24) → 100% (76-100) | unfinished → 41.0 h "
                "(41.0-41.0) | - (-unbounded to -unbounded) |"),
        std::string::npos)
        << md;
    EXPECT_NE(md.find("A is `a.json`, B is `b.json`"), std::string::npos);
    EXPECT_NE(md.find("- regular:patience=3, gives up after 3: finished 0% (0-24) → 100% (76-100)"),
              std::string::npos)
        << md;
    EXPECT_NE(md.find("| 1-1 | regular:patience=3 | 100% (76-100) → 100% (76-100), +0 points |"),
              std::string::npos)
        << md;
    EXPECT_NE(md.find("48.0 (48.0-48.0) → 41.0 (41.0-41.0), **-7.0 h** |"), std::string::npos)
        << "hours played, never giving up\n"
        << md;
}

TEST(BalanceReportTest, ALineThatIsNotTheJournalsIsRefused) {
    RunResult run;
    std::string why;
    // Uses the last level, 4-10, so that raising the level by one in the breaks below already
    // leaves the valid range.
    const std::string good = line(4, 10, true, 60, 99, 0, 0, 3, true, {{17, 5}});
    EXPECT_TRUE(parseJournal({good, kStuck}, run, why)) << why;
    EXPECT_EQ(run.stop, "gave up");
    ASSERT_EQ(run.battles.size(), 1u);
    EXPECT_EQ(run.battles[0].level, (LevelId{4, 10}));
    EXPECT_EQ(run.battles[0].at, 99);
    EXPECT_EQ(run.battles[0].blows, (std::vector<std::pair<int, double>>{{17, 5}}));

    const std::pair<std::string, std::string> breaks[] = {
        {"\"level\":10", "\"level\":11"}, {"\"wave\":3", "\"wave\":-1"},   {"\"at\":99", "\"at\":\"soon\""},
        {"\"17\":5.0", "\"x\":5.0"},      {"\"boss\":true", "\"boss\":1"}, {"\"progress\":100.0,", ""},
    };
    // Each break changes one field of a fresh copy of the good line, so a refusal can be put down
    // to that field. The search is asserted first, because a change in how the journal writes a
    // field would otherwise leave nothing to replace.
    for (const auto& [from, to] : breaks) {
        std::string bad = good;
        ASSERT_NE(bad.find(from), std::string::npos) << from;
        bad.replace(bad.find(from), from.size(), to);
        EXPECT_FALSE(parseJournal({bad}, run, why)) << bad;
    }
    EXPECT_FALSE(parseJournal({"{\"world\":1}"}, run, why));
    EXPECT_FALSE(parseJournal({"battle won"}, run, why));
    // A line from before the clock and the breach were written still reads.
    std::string old = good.substr(0, good.find(",\"at\"")) + "}";
    // Cutting at "at" also drops every field written after it, so this relies on the order in
    // which the journal writes its fields. The missing clock reads as -1. `run` still held the
    // good line's 99 from the first parse, so the check also shows that parsing starts the list of
    // battles anew.
    EXPECT_TRUE(parseJournal({old}, run, why)) << old << ": " << why;
    EXPECT_EQ(run.battles[0].at, -1);
}

}  // namespace
