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
};

// Runs every job as a separate kobar process (the engine's singletons are per process), at most
// `parallel` at once, each in a folder of its own under `workDir`. `progress` is called after each
// job with the number done. Outputs are in the order of the jobs, whatever order they finish in.
std::vector<JobOutput> runJobs(const std::string& kobar, const Plan& plan, const std::vector<Job>& jobs,
                               int parallel, const std::string& workDir,
                               const std::function<void(std::size_t done)>& progress);

// A terminal progress bar on stderr, redrawn in place; silent when stderr is not a terminal.
class ProgressBar {
public:
    explicit ProgressBar(std::size_t total);
    void update(std::size_t done);
    void finish();

private:
    std::size_t total_;
    bool terminal_;
    double start_;
    int lastWidth_ = -1;
};

}  // namespace balance
