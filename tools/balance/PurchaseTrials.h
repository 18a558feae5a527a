#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "BalancePlan.h"
#include "Journal.h"

namespace balance {

// What a player who buys by need asks after a loss (see selfplay/PurchaseAdvisor.h): the level at
// hand, its upgrade indices and purses, and the next level of each thing with its price.
struct Question {
    LevelId level;
    std::array<int, kUpgradeKinds> upgrades{};  // in the journal's order
    struct Next {
        int kind = 0;  // into kUpgradeNames
        int price = 0;
        std::string currency;
        bool affordable = false;  // the purse of that currency pays it
    };
    // In the order asked, but for those that play no part at the level at hand and those of a
    // purse that pays for none of them.
    std::vector<Next> next;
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

// The ways to weigh for a question: first the upgrades held, then each thing a level up.
std::vector<TrialKey> trialKeys(int side, int profile, const Question& q);

// The answer line. Of the things that do better than buying nothing (the trials won more often;
// among equals, a way at least a point further through the level on the mean), the best of each
// currency is a purchase if the purse pays it; if not, that purse is saved for it. The answer is
// the best such purchase, the one asked about first among equals; nothing when there is none.
std::string answer(const Question& q, const std::vector<TrialScore>& scores);

// The n-th trial battle of a way. Its seed and clock depend on the profile, the level and n, not
// on the upgrades: every way is fought through the same battles, so what differs is the upgrade.
Job trialJob(const Plan& plan, const TrialKey& key, int n);
std::vector<std::string> trialCommand(const Plan& plan, const TrialKey& key, int n, const std::string& dir,
                                      const std::string& config);

}  // namespace balance
