#pragma once

#include <array>
#include <string>
#include <vector>

#include "BalancePlan.h"
#include "JobRunner.h"

namespace balance {

// One battle as the game's journal wrote it.
struct Battle {
    LevelId level;
    bool won = false;
    int frames = 0;
    double wall = 0;      // percent left
    double progress = 0;  // percent of the way through the level
    int coinsBefore = 0, coinsAfter = 0, goldBefore = 0, goldAfter = 0;
    int powerUps = 0, shots = 0;
    // arrow, wall, ice, idol, fireball, lightning
    std::array<int, 6> upgrades{};
};
constexpr const char* kUpgradeNames[6] = {"arrow", "wall", "ice", "idol", "fireball", "lightning"};

struct RunResult {
    std::vector<Battle> battles;
    std::string stop;  // the journal's stop reason; empty when the run was cut at its frame limit
    int exitStatus = 0;
};
// False with a reason for a line that is not the journal's.
bool parseJournal(const std::vector<std::string>& lines, RunResult& out, std::string& error);

// Linear between the closest ranks (as most tools do); NaN for no values.
double percentile(std::vector<double> values, double p);

// One level for one player.
struct LevelRow {
    // From fresh saves.
    int runs = 0, wins = 0, unfinished = 0;
    double medianSeconds = 0, p90Seconds = 0;
    double wallLeft = 0;                       // mean over the won battles, NaN when none was won
    double lostProgress = 0;                   // how far the lost battles got, mean; NaN when none lost
    double coins = 0, gold = 0, powerUps = 0;  // means per battle
    // Along the campaigns: tries until the first win, over the campaigns that won it.
    int campaignsWon = 0, campaignsReached = 0;  // campaigns that won it, that fought it at all
    double medianTries = 0;
};

// A campaign's economy after the first win of its k-th level, averaged over the runs that got there.
struct CampaignPoint {
    int runs = 0;
    double coinsEarned = 0, coinsSpent = 0, goldEarned = 0, goldSpent = 0;
    std::array<double, 6> upgrades{};  // upgrade steps bought of each thing
};

struct CampaignSummary {
    int runs = 0;
    double medianLevelsWon = 0, medianBattles = 0;
    int completed = 0, gaveUp = 0, cut = 0;
    double coinsEarned = 0, coinsSpent = 0, goldEarned = 0, goldSpent = 0;  // means over runs
    std::array<double, 6> finalUpgrades{};  // mean upgrade steps at the last battle
    std::vector<CampaignPoint> along;       // index k: after k levels won (0 = before the first)
};

struct ReportMeta {
    std::string commit;
    int machineCores = 0;
    int cores = 0;  // the cores given to the run
    int parallel = 0;
};

struct Report {
    ReportMeta meta;
    Plan plan;
    std::size_t runCount = 0;
    int failedRuns = 0;  // ended with an error or wrote a line that is not the journal's
    // [profile][level index 0..39]
    std::vector<std::array<LevelRow, 40>> rows;
    std::vector<CampaignSummary> campaigns;
};

Report buildReport(const Plan& plan, const std::vector<Job>& jobs, const std::vector<JobOutput>& outputs,
                   const ReportMeta& meta);
// The `count` hardest levels for a profile: lowest win rate from a fresh save first, then the
// shortest way its lost battles got, then the most tries along a campaign, then the least wall left.
std::vector<LevelId> hardestLevels(const Report& report, int profile, int count);
std::string markdown(const Report& report);
// Every job's seed, epoch and outcome, one line each, to replay any one of them.
std::string runsCsv(const Report& report, const std::vector<Job>& jobs,
                    const std::vector<JobOutput>& outputs);

}  // namespace balance
