/*
 * Runs a batch of jobs as child processes and reports how far it has got. runJobs fills its free
 * slots with children, blocks until one ends, then collects that child's journal and deletes its
 * folder, until the done count reaches the number of jobs. A map from process id to job index puts
 * a result in its job's slot. It all happens on the calling thread, progress callback included, so
 * nothing is locked.
 */
#include "JobRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

extern char** environ;

namespace balance {

namespace fs = std::filesystem;

namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Returns the child's pid, or -1 when it could not be started. The program is taken as a path, not
// looked up in PATH, and the child inherits this environment.
pid_t spawn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The game's log is long and of no use here; what the report needs is in the journal.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns an error number and may leave pid unspecified on failure, hence the
    // reset.
    if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// A file that cannot be opened gives an empty list.
std::vector<std::string> readLines(const fs::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<JobOutput> runJobs(const std::string& kobar, const Plan& plan, const std::vector<Job>& jobs,
                               int parallel, const std::string& workDir,
                               const std::function<void(std::size_t)>& progress) {
    // A job that cannot be started keeps its default here: status -1 and no lines.
    std::vector<JobOutput> out(jobs.size());
    // Offline: no run may talk to a profile server.
    const std::string config = workDir + "/offline.json";
    // The temporary stream closes at the end of the statement, so the file is written before the
    // first child starts.
    std::ofstream(config) << "{\"profileServerBaseUrl\": \"offline:\"}\n";

    std::map<pid_t, std::size_t> running;
    std::size_t next = 0, done = 0;
    auto dirOf = [&](std::size_t i) { return workDir + "/run" + std::to_string(i); };
    auto reap = [&](pid_t pid, int status) {
        auto it = running.find(pid);
        if (it == running.end()) return;
        const std::size_t i = it->second;
        running.erase(it);
        out[i].exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The journal lies inside the folder, so it must be read before the removal below.
        out[i].lines = readLines(dirOf(i) + "/battles.jsonl");
        std::error_code ec;
        fs::remove_all(dirOf(i), ec);
        ++done;
        if (progress) progress(done);
    };
    while (done < jobs.size()) {
        while (next < jobs.size() && static_cast<int>(running.size()) < parallel) {
            const std::string dir = dirOf(next);
            fs::create_directories(dir + "/data");
            const pid_t pid = spawn(kobar, commandFor(plan, jobs[next], dir, config));
            if (pid < 0) {
                // A failed start counts as done; otherwise the outer loop would wait for it
                // forever.
                ++done;
                if (progress) progress(done);
            } else {
                running[pid] = next;
            }
            ++next;
        }
        if (running.empty()) continue;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid > 0) reap(pid, status);
    }
    return out;
}

ProgressBar::ProgressBar(std::size_t total)
    : total_(total), terminal_(isatty(STDERR_FILENO)), start_(now()) {}

void ProgressBar::update(std::size_t done) {
    if (!terminal_ || total_ == 0) return;
    constexpr int kWidth = 40;
    // Integer arithmetic: 30 of 120 runs gives 30 * 40 / 120 = 10 marks.
    const int filled = static_cast<int>(done * kWidth / total_);
    const int elapsed = static_cast<int>(now() - start_);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r[%s] %zu/%zu runs  %d:%02d", bar.c_str(), done, total_, elapsed / 60,
                 elapsed % 60);
    std::fflush(stderr);
    lastWidth_ = filled;
}

void ProgressBar::finish() {
    // lastWidth_ stays -1 until a bar is drawn, so no stray newline is printed without one.
    if (terminal_ && lastWidth_ >= 0) std::fputc('\n', stderr);
}

}  // namespace balance
