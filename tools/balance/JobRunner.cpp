/*
 * Plays a list of games as child processes of one program from a single-threaded loop that starts
 * what fits, sleeps in poll and reaps the ended. A campaign may send a question over its socket;
 * the question becomes a set of trial battles, queued ahead of the remaining jobs, and the answer
 * goes back once the last of them is in. Trial results are shared by all campaigns of the run. The
 * loop wakes through a pipe that the SIGCHLD handler writes to, so one poll covers both questions
 * and ended children. A progress bar for stderr follows at the end.
 */
#include "JobRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "PurchaseTrials.h"

extern char** environ;

namespace balance {

namespace fs = std::filesystem;

namespace {

// Steady clock, so a change of the system time does not disturb elapsed times; the value means
// something only as a difference.
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A child's end tells the loop through this pipe: poll wakes for it as for a question.
int gChildPipe[2] = {-1, -1};

// Runs as a signal handler, so it keeps to write, which is async-signal-safe. It puts errno back
// because it may interrupt code that has yet to read its own.
void onChildEnded(int) {
    const int saved = errno;
    const char c = 0;
    if (gChildPipe[1] >= 0 && ::write(gChildPipe[1], &c, 1) < 0) {
        // Full: the loop is woken already.
    }
    errno = saved;
}

// `adviceEnd`, when not -1, becomes the child's descriptor kAdviceFd.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, int adviceEnd) {
    // The pointers borrow the strings of `program` and `args`, which outlive the call; the closing
    // null marks the end of the list.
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
    // The copy made by dup2 stays open across exec, while the socket ends themselves are
    // close-on-exec and do not leak into other children.
    if (adviceEnd >= 0) posix_spawn_file_actions_adddup2(&files, adviceEnd, kAdviceFd);
    pid_t pid = -1;
    // posix_spawn returns its error instead of setting errno; callers see a failed start as pid
    // -1.
    if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// A file that cannot be opened gives an empty list, so a game that died before writing its journal
// needs no special case.
std::vector<std::string> readLines(const fs::path& p) {
    std::vector<std::string> lines;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// send may take part of the line, hence the loop. MSG_NOSIGNAL turns a vanished reader into a
// false return instead of a SIGPIPE that would end the whole tool.
bool sendLine(int fd, const std::string& line) {
    const std::string whole = line + "\n";
    std::size_t done = 0;
    while (done < whole.size()) {
        const ssize_t n = ::send(fd, whole.data() + done, whole.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One line of purchases.csv: the level, the upgrades held, then each way weighed with its wins and
// its progress (the sum over the trials), and what was bought.
std::string adviceLine(const Question& q, const std::vector<TrialScore>& scores, const std::string& said) {
    std::string line = q.level.name() + ",";
    for (int k = 0; k < kUpgradeKinds; ++k)
        line += std::string(k ? " " : "") + kUpgradeNames[k] + "=" +
                std::to_string(q.upgrades[static_cast<std::size_t>(k)]);
    line += ",";
    for (std::size_t i = 0; i < scores.size(); ++i) {
        // scores[0] is for buying nothing, so scores[i] belongs to q.next[i - 1].
        const std::string way = i == 0 ? "nothing"
                                       : std::string(kUpgradeNames[q.next[i - 1].kind]) +
                                             (q.next[i - 1].affordable ? "" : " (not paid)");
        char score[64];
        std::snprintf(score, sizeof score, " %d/%d %.0f", scores[i].wins, scores[i].battles,
                      scores[i].progress);
        line += std::string(i ? "; " : "") + way + score;
    }
    // Cuts out what stands between the first colon-and-quote and the last quote: in {"buy":""}
    // both positions are 8, the text is empty and the column says "nothing".
    const std::size_t at = said.find(":\"") + 2;
    const std::string bought = said.substr(at, said.rfind('"') - at);
    return line + "," + (bought.empty() ? "nothing" : bought);
}

// Good for one run at a time, since gChildPipe is shared by the process. The program path, plan,
// jobs and progress callback are held by reference and must outlive it.
class Runner {
public:
    // The same question asked again is weighed on up to this many times the trials.
    static constexpr int kMostRounds = 2;

    // The temporary stream closes at the end of its statement, so the settings are on disk before
    // any child reads them. workDir has to exist already, as an ofstream creates no folders.
    Runner(const std::string& kobar, const Plan& plan, const std::vector<Job>& jobs, int parallel,
           const std::string& workDir, const std::function<void(std::size_t, std::size_t)>& progress)
        : kobar_(kobar),
          plan_(plan),
          jobs_(jobs),
          parallel_(parallel),
          work_(workDir),
          progress_(progress),
          out_(jobs.size()),
          config_(workDir + "/offline.json") {
        // Offline: no run may talk to a profile server.
        std::ofstream(config_) << "{\"profileServerBaseUrl\": \"offline:\"}\n";
    }

    std::vector<JobOutput> run(RunCounts* counts) {
        // Non-blocking at both ends: the handler must not hang on a full pipe, and the draining
        // loop must stop at an empty one. If there is no pipe, both ends stay -1 and the loop
        // polls with a timeout.
        if (pipe2(gChildPipe, O_CLOEXEC | O_NONBLOCK) != 0) gChildPipe[0] = gChildPipe[1] = -1;
        struct sigaction ended {};
        ended.sa_handler = onChildEnded;
        sigemptyset(&ended.sa_mask);
        ended.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        struct sigaction before {};
        // In place before the first child starts, so no end goes unnoticed.
        sigaction(SIGCHLD, &ended, &before);

        while (done_ < jobs_.size()) {
            startWhatFits();
            // With no child running there is nothing to wake poll, which could then sleep for
            // good.
            if (running_.empty()) {
                if (next_ >= jobs_.size() && trialQueue_.empty()) break;  // nothing could be started
                continue;
            }
            waitForSomething();
            reapEnded();
        }

        // The old handler comes back before the pipe closes, so ours cannot write to a closed or
        // reused descriptor.
        sigaction(SIGCHLD, &before, nullptr);
        for (int& fd : gChildPipe) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
        if (counts) *counts = counts_;
        return std::move(out_);
    }

private:
    // `trial` tells which fields count: key and n for a trial battle, job and channel for a job.
    struct Process {
        bool trial = false;
        std::size_t job = 0;  // of a job
        TrialKey key;         // of a trial battle
        int n = 0;
        std::string dir;
        int channel = -1;  // the tool's end of a campaign's question socket
    };
    // A campaign's side of the conversation, kept under the tool's socket descriptor. keys, trials
    // and question belong to the question last asked.
    struct Channel {
        std::size_t job = 0;
        std::string buffer;
        bool waiting = false;
        Question question;
        std::vector<TrialKey> keys;
        int trials = 0;    // the trials this question is answered from
        int asked = 0;     // how often in a row this campaign has asked it
        std::string last;  // the question asked before, from its upgrades on
    };
    // The defaults are a battle lost with no progress, which is what a failed trial keeps.
    struct Outcome {
        bool won = false;
        double progress = 0;
    };
    // A way's trial battles, by their number: each is played once for the whole run.
    struct Trial {
        // Holds queued numbers as well as played ones, so a battle that is still under way is not
        // queued again.
        std::set<int> started;
        std::map<int, Outcome> done;
    };

    void startWhatFits() {
        // Waiting campaigns do not count: with parallel_ 4, six running and three of them waiting,
        // one more may start. An answered campaign counts again, and nothing new starts until the
        // number is back below parallel_. Trials go before jobs because campaigns are held up by
        // them.
        while (static_cast<int>(running_.size()) - waiting_ < parallel_) {
            if (!trialQueue_.empty()) {
                const auto [key, n] = trialQueue_.front();
                trialQueue_.pop_front();
                startTrial(key, n);
            } else if (next_ < jobs_.size()) {
                startJob(next_++);
            } else {
                return;
            }
        }
    }

    void startJob(std::size_t i) {
        Process p;
        p.job = i;
        p.dir = work_ + "/run" + std::to_string(i);
        fs::create_directories(p.dir + "/data");
        const Job& job = jobs_[i];
        const bool asks = job.campaign && plan_.profiles[static_cast<std::size_t>(job.profile)].buysByNeed;
        int ends[2] = {-1, -1};
        // Without a socket pair the campaign still runs, just with no channel to ask through.
        if (asks && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) ends[0] = ends[1] = -1;
        const pid_t pid = spawn(kobar_, commandFor(plan_, job, p.dir, config_), ends[1]);
        // The child has its own copy. Were this one left open, the read end would not see
        // end-of-file when the campaign goes away.
        if (ends[1] >= 0) ::close(ends[1]);
        if (pid < 0) {
            if (ends[0] >= 0) ::close(ends[0]);
            // A job that could not start still counts as done, otherwise run() would wait for it
            // forever.
            finishJob(i, -1, p.dir);
            return;
        }
        if (ends[0] >= 0) {
            p.channel = ends[0];
            channels_[ends[0]].job = i;
        }
        running_[pid] = p;
    }

    void startTrial(const TrialKey& key, int n) {
        Process p;
        p.trial = true;
        p.key = key;
        p.n = n;
        // Numbered by a counter of its own, since n repeats from one key to the next.
        p.dir = work_ + "/trial" + std::to_string(trialDirs_++);
        fs::create_directories(p.dir + "/data");
        const pid_t pid = spawn(kobar_, trialCommand(plan_, key, n, p.dir, config_), -1);
        if (pid < 0) {
            // Recorded as a failed trial, so the questions that depend on it can still be
            // answered.
            endTrial(key, n, -1, {}, p.dir);
            return;
        }
        running_[pid] = p;
    }

    void waitForSomething() {
        // A separate list of descriptors, because reading a question can remove entries from
        // channels_.
        std::vector<pollfd> fds;
        if (gChildPipe[0] >= 0) fds.push_back({gChildPipe[0], POLLIN, 0});
        for (const auto& [fd, c] : channels_) fds.push_back({fd, POLLIN, 0});
        // Without the pipe, look for ended children now and then.
        const int timeout = gChildPipe[0] >= 0 ? -1 : 20;
        // A timeout and an interrupted call both end here; run() looks for ended children either
        // way.
        if (::poll(fds.data(), fds.size(), timeout) <= 0) return;
        for (const pollfd& f : fds) {
            if (!(f.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (f.fd == gChildPipe[0]) {
                // Emptied before reapEnded runs: a child that ends after this leaves a fresh byte,
                // so the next poll returns at once.
                char buf[256];
                while (::read(gChildPipe[0], buf, sizeof buf) > 0) {
                }
                continue;
            }
            readQuestions(f.fd);
        }
    }

    void readQuestions(int fd) {
        auto it = channels_.find(fd);
        if (it == channels_.end()) return;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // Zero means the campaign closed its end.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) return;
            closeChannel(fd);
            return;
        }
        Channel& c = it->second;
        // A read may stop in the middle of a line or bring several; an unfinished tail stays in
        // the buffer for the next read.
        c.buffer.append(buf, static_cast<std::size_t>(n));
        for (std::size_t end; (end = c.buffer.find('\n')) != std::string::npos;) {
            const std::string line = c.buffer.substr(0, end);
            c.buffer.erase(0, end + 1);
            ask(fd, c, line);
        }
    }

    void ask(int fd, Channel& c, const std::string& line) {
        ++counts_.questions;
        std::string why;
        std::optional<Question> q = parseQuestion(line, why);
        if (!q) {
            std::fprintf(stderr, "kobar-balance: %s\n", why.c_str());
            // A question that cannot be read is answered with no purchase, so the campaign is not
            // left waiting.
            sendLine(fd, "{\"buy\":\"\"}");
            return;
        }
        const Job& job = jobs_[c.job];
        c.question = *q;
        c.keys = trialKeys(job.side, job.profile, *q);
        // A player still losing with the same upgrades asks the same again: each time the ways are
        // weighed on more battles, so a first impression from few trials does not hold it for ever.
        const std::string same = line.substr(line.find("\"upgrades\""));
        c.asked = same == c.last ? c.asked + 1 : 1;
        c.last = same;
        // With plan_.trials at 10, the first asking uses 10 battles, the second in a row 20, and
        // later ones stay at 20.
        c.trials = std::min(plan_.trials * c.asked, plan_.trials * kMostRounds);
        for (const TrialKey& key : c.keys) {
            // Another campaign or an earlier asking may have started this way already. Only
            // missing numbers are queued: going from 10 to 20 trials adds 10 to 19.
            Trial& t = trials_[key];
            if (t.started.empty()) ++counts_.trialWays;
            for (int n = 0; n < c.trials; ++n)
                if (t.started.insert(n).second) trialQueue_.emplace_back(key, n);
        }
        // Set before the check below, which does nothing for a channel that is not waiting. If
        // every battle is already known, the answer goes out right away.
        c.waiting = true;
        ++waiting_;
        if (!answerIfKnown(fd, c)) closeChannel(fd);
    }

    // False when the campaign is gone: its channel is for the caller to close.
    bool answerIfKnown(int fd, Channel& c) {
        if (!c.waiting) return true;
        std::vector<TrialScore> scores;
        for (const TrialKey& key : c.keys) {
            const Trial& t = trials_[key];
            TrialScore score;
            // Counts exactly the battles 0 to trials - 1, even when more were played for someone
            // else. Each way is thus weighed on the same number, and the answer does not depend on
            // which games ended first.
            for (int n = 0; n < c.trials; ++n) {
                auto it = t.done.find(n);
                if (it == t.done.end()) return true;
                ++score.battles;
                score.wins += it->second.won ? 1 : 0;
                score.progress += it->second.progress;
            }
            scores.push_back(score);
        }
        // Cleared before sending: if the send fails, closeChannel must not lower waiting_ a second
        // time.
        c.waiting = false;
        --waiting_;
        const std::string said = answer(c.question, scores);
        out_[c.job].advice.push_back(adviceLine(c.question, scores, said));
        return sendLine(fd, said);
    }

    void closeChannel(int fd) {
        auto it = channels_.find(fd);
        if (it == channels_.end()) return;
        // A campaign that goes away while waiting has to give its count back, or too many games
        // would run from then on.
        if (it->second.waiting) --waiting_;
        ::close(fd);
        channels_.erase(it);
        // The system may hand the same descriptor number to a later campaign, so the process must
        // forget it.
        for (auto& [pid, p] : running_)
            if (p.channel == fd) p.channel = -1;
    }

    void reapEnded() {
        // Several ends can merge into one signal, so this goes on until waitpid has no more to
        // report.
        for (;;) {
            int status = 0;
            const pid_t pid = waitpid(-1, &status, WNOHANG);
            if (pid <= 0) return;
            auto it = running_.find(pid);
            if (it == running_.end()) continue;
            const Process p = it->second;
            running_.erase(it);
            // A game killed by a signal gets -1, the same as one that could not be started.
            const int exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (p.trial) {
                endTrial(p.key, p.n, exit, readLines(p.dir + "/battles.jsonl"), p.dir);
            } else {
                if (p.channel >= 0) closeChannel(p.channel);
                finishJob(p.job, exit, p.dir);
            }
        }
    }

    void endTrial(const TrialKey& key, int n, int exit, const std::vector<std::string>& lines,
                  const std::string& dir) {
        // Creating the entry marks the battle as done, whatever its outcome; answerIfKnown looks
        // for nothing else.
        Outcome& o = trials_[key].done[n];
        ++counts_.trialBattles;
        RunResult run;
        std::string why;
        if (exit == 0 && parseJournal(lines, run, why) && !run.battles.empty()) {
            o.won = run.battles.front().won;
            o.progress = run.battles.front().progress;
        } else {
            // Counted as lost at the start: a failure never makes a way look better.
            ++counts_.failedTrials;
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
        // Collected first, because closeChannel erases from the map being walked. Every channel is
        // tried, as several campaigns may wait for this battle.
        std::vector<int> gone;
        for (auto& [fd, c] : channels_)
            if (!answerIfKnown(fd, c)) gone.push_back(fd);
        for (int fd : gone) closeChannel(fd);
        if (progress_) progress_(done_, counts_.trialBattles);
    }

    void finishJob(std::size_t i, int exit, const std::string& dir) {
        out_[i].exitStatus = exit;
        // The journal has to be read before its folder is deleted. The error code keeps a failed
        // deletion from throwing.
        out_[i].lines = readLines(dir + "/battles.jsonl");
        std::error_code ec;
        fs::remove_all(dir, ec);
        ++done_;
        if (progress_) progress_(done_, counts_.trialBattles);
    }

    const std::string& kobar_;
    const Plan& plan_;
    const std::vector<Job>& jobs_;
    const int parallel_;
    const std::string work_;
    const std::function<void(std::size_t, std::size_t)>& progress_;
    std::vector<JobOutput> out_;
    const std::string config_;

    std::map<pid_t, Process> running_;
    std::map<int, Channel> channels_;
    std::map<TrialKey, Trial> trials_;
    std::deque<std::pair<TrialKey, int>> trialQueue_;
    int waiting_ = 0;  // running campaigns waiting for an answer: they leave their place to others
    // Jobs before next_ have been started and done_ of them are finished; they finish in any
    // order, so done_ is a count and not an index.
    std::size_t next_ = 0, done_ = 0, trialDirs_ = 0;
    RunCounts counts_;
};

}  // namespace

std::vector<JobOutput> runJobs(const std::string& kobar, const Plan& plan, const std::vector<Job>& jobs,
                               int parallel, const std::string& workDir,
                               const std::function<void(std::size_t, std::size_t)>& progress,
                               RunCounts* counts) {
    // A null `counts` is allowed and simply leaves the figures unreported.
    return Runner(kobar, plan, jobs, parallel, workDir, progress).run(counts);
}

ProgressBar::ProgressBar(std::size_t total)
    : total_(total), terminal_(isatty(STDERR_FILENO)), start_(now()) {}

void ProgressBar::update(std::size_t done, std::size_t trials) {
    // The check for zero also guards the division below.
    if (!terminal_ || total_ == 0) return;
    constexpr int kWidth = 40;
    // Rounded down: 5 of 8 runs fill 25 of the 40 places, and the bar is full only when all are
    // done.
    const int filled = static_cast<int>(done * kWidth / total_);
    const int elapsed = static_cast<int>(now() - start_);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r[%s] %zu/%zu runs", bar.c_str(), done, total_);
    if (trials) std::fprintf(stderr, ", %zu trial battles", trials);
    // Minutes are not carried into hours: 3725 seconds show as 62:05.
    std::fprintf(stderr, "  %d:%02d", elapsed / 60, elapsed % 60);
    std::fflush(stderr);
    lastWidth_ = filled;
}

// lastWidth_ stays -1 until a bar is drawn, so the line break comes only if there is a line to
// end.
void ProgressBar::finish() {
    if (terminal_ && lastWidth_ >= 0) std::fputc('\n', stderr);
}

}  // namespace balance
