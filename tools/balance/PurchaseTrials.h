#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "BalancePlan.h"
#include "Journal.h"

namespace balance {

// What a player who buys by need asks after a loss (see selfplay/PurchaseAdvisor.h): the level at
// hand, its upgrade indices and the things its purse pays the next level of.
struct Question {
    LevelId level;
    std::array<int, kUpgradeKinds> upgrades{};  // in the journal's order
    std::vector<int> affordable;                // into kUpgradeNames, in the order asked
};
std::optional<Question> parseQuestion(const std::string& line, std::string& error);

// One way of fighting the level at hand: with the upgrades held, or with one thing a level up.
// The tool plays it `Plan::trials` times from a fresh save, once for every player of that profile
// and side that asks, and keeps what it found for the rest of the run.
struct TrialKey {
    int side = 0, profile = 0;
    LevelId level;
    std::array<int, kUpgradeKinds> upgrades{};
    bool operator<(const TrialKey& o) const;
};
struct TrialScore {
    int battles = 0, wins = 0;
    double progress = 0;  // summed over the battles
};

// The ways to weigh for a question: first the upgrades held, then each affordable thing a level up.
std::vector<TrialKey> trialKeys(int side, int profile, const Question& q);

// The answer line: the thing whose trials won most (among equals, the furthest way through the
// level by a point at least, the one asked about first among those), if it does better than
// buying nothing.
std::string answer(const Question& q, const std::vector<TrialScore>& scores);

// The n-th trial battle of a way. Its seed and clock depend on the profile, the level and n, not
// on the upgrades: every way is fought through the same battles, so what differs is the upgrade.
Job trialJob(const Plan& plan, const TrialKey& key, int n);
std::vector<std::string> trialCommand(const Plan& plan, const TrialKey& key, int n, const std::string& dir,
                                      const std::string& config);

}  // namespace balance
