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
    std::string tuning;                   // every game plays with this tuning file; empty: the shipped one
};

// One headless game: one level from a fresh save, or a campaign.
struct Job {
    int profile = 0;  // into Plan::profiles
    bool campaign = false;
    LevelId level;  // of a fresh-save job
    int run = 0;
    std::uint64_t seed = 0;
    long long epoch = 0;
};

// Every job of the plan: campaigns first (they are the longest), then the levels. A job's seed
// depends only on the base seed, the profile's name, the level (or the campaign) and the run, so
// adding a profile or a level leaves the other rows as they were.
std::vector<Job> makeJobs(const Plan& plan);

// The headless clock's start of the battles that the default launch plays.
constexpr long long kBaseEpoch = 1767225600;  // 2026-01-01 00:00:00 UTC

// The game's command line for a job (without the program), writing into `dir`.
std::vector<std::string> commandFor(const Plan& plan, const Job& job, const std::string& dir,
                                    const std::string& config);

}  // namespace balance
