#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "selfplay/PlayerSkill.h"

namespace balance {

// A level of the four kingdoms, 1-1 to 4-10.
struct LevelId {
    int world = 1, level = 1;
    int index() const { return (world - 1) * 10 + (level - 1); }  // 0..39
    std::string name() const { return std::to_string(world) + "-" + std::to_string(level); }
    bool operator==(const LevelId&) const = default;
};
std::vector<LevelId> allLevels();
// "all", or a comma-separated list such as "1-1,1-4"; false with a reason for a bad one.
bool parseLevels(const std::string& text, std::vector<LevelId>& out, std::string& error);

// One tuning a run plays. A comparison has two, A and B, played with the same seeds.
struct Side {
    std::string label;              // "A" or "B"; empty when the run plays one tuning
    std::string tuning;             // the file every game of the side plays with; empty: the shipped one
    std::string named;              // how the report names it: the file as given, and the changes made to it
    std::string file;               // the file as given; empty for the shipped one
    std::vector<std::string> sets;  // the changes made to it, KEY=VALUE
};

// What a run of the tool plays.
struct Plan {
    std::vector<PlayerSkill> profiles;
    std::vector<LevelId> levels;
    int runs = 20;
    std::uint64_t seed = 1;
    bool fresh = true;                    // every level from a fresh save
    bool campaign = true;                 // the whole campaign from a fresh save, level after level
    long long freshFrames = 216000;       // a battle that has not ended in an hour of play is cut
    long long campaignFrames = 60000000;  // and so is a campaign after about 11 days of play
    std::vector<Side> sides{Side{}};
    // The precision the report counts the runs for: the half-width of a win rate's 95% interval.
    double precision = 0.10;
    // A player who never gives up is taken to be stuck at a level once it has lost it this often.
    int stuckAfter = 100;
    // How often a player who buys by need has each way of fighting the level at hand played.
    int trials = 8;
};

// A campaign is played on until the player has lost one level this often, whatever its own
// patience, so the report can follow players of every persistence along the same games: each
// gives up where its patience would have it. The limit leaves room for the chance model's
// patient players (twice the fixed count) and for one who never gives up (Plan::stuckAfter).
int campaignPatience(const Plan& plan, const PlayerSkill& skill);

// One headless game: one level from a fresh save, or a campaign.
struct Job {
    int side = 0;     // into Plan::sides
    int profile = 0;  // into Plan::profiles
    bool campaign = false;
    LevelId level;  // of a fresh-save job
    int run = 0;
    std::uint64_t seed = 0;
    long long epoch = 0;
};

// The seed of a game: from the base seed, the profile's name, a slot (a level's index, or the
// campaigns' or the trials' own) and the run.
std::uint64_t gameSeed(const Plan& plan, int profile, std::uint64_t slot, int run);
// The headless clock's start of a game of that seed: each starts at its own second.
long long gameEpoch(std::uint64_t seed);

// The earlier profile that fights a battle as this one does (everything but buying, patience and
// replays alike), or -1. Such a profile plays no fresh-save games of its own: its rows are that
// one's, the same player in a battle.
int freshTwin(const Plan& plan, int profile);

// Every job of the plan, side by side: campaigns first (they are the longest), then the levels. A
// job's seed depends only on the base seed, the profile's name, the level (or the campaign) and the
// run, so adding a profile or a level leaves the other rows as they were, and the two sides of a
// comparison play the same seeds.
std::vector<Job> makeJobs(const Plan& plan);

// The headless clock's start of the battles that the default launch plays.
constexpr long long kBaseEpoch = 1767225600;  // 2026-01-01 00:00:00 UTC

// The descriptor a campaign of a player who buys by need asks on.
constexpr int kAdviceFd = 3;

// The game's command line for a job (without the program), writing into `dir`.
std::vector<std::string> commandFor(const Plan& plan, const Job& job, const std::string& dir,
                                    const std::string& config);

}  // namespace balance
