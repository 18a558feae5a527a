#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BalancePlan.h"

namespace balance {

// What one headless game left behind.
struct JobOutput {
    int exitStatus = -1;             // -1 when it did not exit normally
    std::vector<std::string> lines;  // its battle journal
    // A campaign of a player who buys by need: each question it asked, what was weighed and the
    // answer, as lines of purchases.csv without the job's columns.
    std::vector<std::string> advice;
};

// What the run did besides the jobs: the questions of players who buy by need, and the trial
// battles played to answer them.
struct RunCounts {
    std::size_t questions = 0;
    std::size_t trialWays = 0;     // ways of fighting a level weighed
    std::size_t trialBattles = 0;  // battles played for them
    std::size_t failedTrials = 0;  // of those, games that failed (counted as lost)
};

// Runs every job as a separate kobar process (the engine's singletons are per process), at most
// `parallel` at once, each in a folder of its own under `workDir`. A campaign of a player who buys
// by need asks what to buy over a socket; the answer comes from trial battles (PurchaseTrials.h),
// played first, while the campaign waits and leaves its place to them. `progress` is called after
// each job with the number done and the trial battles played. Outputs are in the order of the jobs,
// whatever order they finish in; what they hold depends on nothing but the plan.
std::vector<JobOutput> runJobs(const std::string& kobar, const Plan& plan, const std::vector<Job>& jobs,
                               int parallel, const std::string& workDir,
                               const std::function<void(std::size_t done, std::size_t trials)>& progress,
                               RunCounts* counts = nullptr);

// A terminal progress bar on stderr, redrawn in place; silent when stderr is not a terminal.
class ProgressBar {
public:
    explicit ProgressBar(std::size_t total);
    void update(std::size_t done, std::size_t trials = 0);
    void finish();

private:
    std::size_t total_;
    bool terminal_;
    double start_;
    int lastWidth_ = -1;
};

}  // namespace balance
