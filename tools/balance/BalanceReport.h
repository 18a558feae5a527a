#pragma once

#include <array>
#include <string>
#include <vector>

#include "BalancePlan.h"
#include "JobRunner.h"
#include "Journal.h"
#include "QuitModel.h"
#include "Statistics.h"

namespace balance {

constexpr int kLevels = 40;

// One level for one player.
struct LevelRow {
    // From fresh saves.
    int runs = 0, wins = 0, unfinished = 0;
    std::vector<double> seconds;               // every battle's length, won or lost
    stats::Spread time;                        // of those
    double wallLeft = 0;                       // mean over the won battles, NaN when none was won
    double lostProgress = 0;                   // how far the lost battles got, mean; NaN when none lost
    double coins = 0, gold = 0, powerUps = 0;  // means per battle
    // Along the campaigns of a player who never gives up: the battles lost at the level before its
    // first win, over the campaigns that won it.
    int campaignsWon = 0, campaignsReached = 0;  // campaigns that won it, that fought it at all
    std::vector<double> lossesBeforeWin;
    stats::Spread losses;
};

// Where the battles a player lost at one level broke, along its campaigns (it never gives up).
struct BreachRow {
    int lost = 0;
    int waveTold = 0;  // lost battles whose wave the journal names
    stats::Spread wave;
    int bossOut = 0;
    double wallTaken = 0;  // the wall's life the enemies took in those battles, all types together
    // Each enemy type's share of it, largest first.
    std::vector<std::pair<int, double>> shares;
};

// The campaigns of one player for one way of persisting. Hours are of play: the fights and the
// time between them (dialogs, the landing page, the armoury), as the game's frames count them.
struct CampaignFigures {
    int runs = 0, finished = 0, gaveUp = 0, stuck = 0, cut = 0;
    // Per run.
    std::vector<double> levelsWon, battles, lostShare, hoursPlayed, hoursFighting, hoursBetween;
    std::vector<double> hoursToFinish;  // infinite for a run that did not finish
    stats::Spread levels, battleCount, lost, played, fighting, between, toFinish;
    double coinsEarned = 0, coinsSpent = 0, goldEarned = 0, goldSpent = 0;  // means over runs
    std::array<double, kUpgradeKinds> finalUpgrades{};                      // mean steps at the end
};

// A campaign after so many battles, over the runs (of a player who never gives up) still playing.
struct AlongPoint {
    int runs = 0;
    stats::Spread levelsWon, hours, coinsEarned, coinsSpent, goldEarned, goldSpent;
};

// Everything one tuning's games say.
struct SideReport {
    int failedRuns = 0;  // ended with an error or wrote a line that is not the journal's
    std::vector<std::array<LevelRow, kLevels>> rows;                    // [profile][level]
    std::vector<std::array<BreachRow, kLevels>> breaches;               // [profile][level]
    std::vector<std::array<CampaignFigures, kPersistences>> campaigns;  // [profile][persistence]
    std::vector<std::vector<AlongPoint>> along;                         // [profile][battles]
    // Each campaign's way (a player who never gives up): hours played and levels won after each
    // battle, from (0, 0).
    std::vector<std::vector<std::vector<std::pair<double, double>>>> runsAlong;  // [profile][run]
};

// Where B differs from A by more than chance: each figure's two-sided p-value (Fisher's exact test
// for shares, the Mann-Whitney U test for the rest) and whether it stands out once the tests of its
// family (the campaigns' figures, the levels') are weighed together (Benjamini-Hochberg,
// false-discovery rate 5%). A figure whose games A and B played alike is not tested.
struct Difference {
    double p = 1;
    bool marked = false;
};
struct LevelDifferences {
    Difference winRate, time, losses;
};
struct CampaignDifferences {
    Difference finished, levels, battles, played, toFinish;
};
struct Differences {
    bool compared = false;
    int tests = 0, marked = 0;
    int campaignTests = 0, levelTests = 0;
    std::vector<std::array<LevelDifferences, kLevels>> levels;              // [profile][level]
    std::vector<std::array<CampaignDifferences, kPersistences>> campaigns;  // [profile][persistence]
};

struct ReportMeta {
    std::string commit;
    int machineCores = 0;
    int cores = 0;  // the cores given to the run
    int parallel = 0;
    double seconds = 0;  // how long the games took
};

struct Report {
    ReportMeta meta;
    Plan plan;
    std::size_t runCount = 0;
    int failedRuns = 0;
    std::vector<QuitModel> quitModels;  // [profile]
    RunCounts counts;                   // the questions of players who buy by need, and their trials
    std::vector<SideReport> sides;      // one, or A and B
    Differences differences;            // B against A
};

Report buildReport(const Plan& plan, const std::vector<Job>& jobs, const std::vector<JobOutput>& outputs,
                   const ReportMeta& meta, const RunCounts& counts = {});
// The `count` hardest levels for a profile: lowest win rate from a fresh save first, then the
// shortest way its lost battles got, then the most losses along a campaign, then the least wall left.
std::vector<LevelId> hardestLevels(const Report& report, int side, int profile, int count);
// Every job's side, seed, epoch and outcome, one line each, to replay any one of them.
std::string runsCsv(const Report& report, const std::vector<Job>& jobs,
                    const std::vector<JobOutput>& outputs);
// Every purchase question of the players who buy by need, campaign by campaign: what was weighed
// and bought. Empty when none asked.
std::string purchasesCsv(const Report& report, const std::vector<Job>& jobs,
                         const std::vector<JobOutput>& outputs);

}  // namespace balance
