// Prints the figures of a lean start-up, side by side with their baselines:
//   start-up   exec to the first presented frame, the game against a bare SDL2 window, in one X server;
//   memory     peak RSS of a real-window run through the menus and a battle, against the peak RSS of a
//              bare SDL2+GL window plus the decoded bytes of the textures that run drew;
//   headless   a self-playing campaign over 36,000 frames, offline, start-up included, as a multiple of
//              real time.
// Run it under xvfb-run (start-up and memory need a display):
//   xvfb-run -s "-screen 0 1920x1080x24" build/bench/bench_footprint [--only startup|memory|headless]
// Pin it with taskset for steadier figures; the sides alternate so that the load of others falls on both.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable; run() copies the strings it points at
// to build each child's environment.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// What the command line can change. The three paths have no defaults here because main() derives
// them from its own location before it reads the options.
struct Options {
    std::string kobar, bare, probe;
    int runs = 10;
    int headlessRuns = 5;
    int memoryFrames = 5400;  // through the menus, a whole first battle and its victory dialog
    std::string only;
    std::optional<double> drawnBytes;  // for a build that cannot report what it drew
};

// What run() learned about one child. A status still at -1 means the child never started;
// firstPresentNs stays empty unless the probe wrote a time, which is how startup() recognises a
// run that presented nothing.
struct Outcome {
    int status = -1;
    double wallSeconds = 0;
    // Linux gives ru_maxrss in KiB, so memory() multiplies by 1024 before comparing it with
    // texture bytes.
    long peakRssKiB = 0;
    std::string output;
    std::optional<long long> firstPresentNs;
};

// The probe reads this same clock in the child. CLOCK_MONOTONIC is shared by all processes of the
// machine, so a time taken there can be subtracted from one taken here.
long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Runs a program to its end; with `probe` set it is timed to its first present through the probe.
Outcome run(const std::vector<std::string>& args, const std::string& probe = {}) {
    Outcome o;
    // The name depends only on this process's pid, so successive runs reuse one path. That works
    // because run() waits for its child and removes the log before returning; two runs at once
    // would overwrite each other's output.
    fs::path log = fs::temp_directory_path() / ("footprint-" + std::to_string(getpid()) + ".log");
    int fds[2] = {-1, -1};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    if (!probe.empty()) {
        if (pipe(fds) != 0) return o;
        env.push_back("LD_PRELOAD=" + probe);
        env.push_back("FIRST_PRESENT_FD=" + std::to_string(fds[1]));
    }
    // These arrays hold pointers into the strings of args and env, so neither vector may change
    // between here and the spawn. Both end in a null pointer, as exec requires.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Has to follow the open: the actions run in order, and descriptor 1 must already be the log
    // when it is copied onto 2.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The child keeps only the write end, under the same number that FIRST_PRESENT_FD announces.
    if (fds[0] >= 0) posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    // Read just before the spawn, so process creation, exec and dynamic linking all count towards
    // the start-up time.
    const long long start = monotonicNs();
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end before reading: the loop below ends at end of file,
    // which comes only when no process holds that end open any more.
    if (fds[1] >= 0) close(fds[1]);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(rc));
        if (fds[0] >= 0) close(fds[0]);
        return o;
    }
    if (fds[0] >= 0) {
        std::string text;
        char buf[64];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        // The probe sends an absolute clock reading. With a start of 5000000000 and the text
        // "5120000000", the result is 120000000 ns, or 120 ms.
        if (!text.empty()) o.firstPresentNs = std::atoll(text.c_str()) - start;
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where getrusage(RUSAGE_CHILDREN) would give the
    // largest peak among all children waited for so far.
    wait4(pid, &status, 0, &usage);
    o.wallSeconds = static_cast<double>(monotonicNs() - start) / 1e9;
    // Follows the shell's convention: exit code 3 stays 3, while death by signal 9 becomes 137.
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.peakRssKiB = usage.ru_maxrss;
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    o.output = ss.str();
    fs::remove(log);
    return o;
}

// Takes a copy because it sorts. An even count averages the middle two, so 1, 2, 3, 10 gives 2.5;
// an empty list gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Under TMPDIR when it is set, else in memory (/dev/shm) when the machine has it, as the balance
// tool keeps its games' saves: on a disk the save's synced checkpoints (one at each battle's end
// and purchase) take longer than the frames. freshDir("...", true) takes TMPDIR or /tmp alone.
fs::path scratchRoot(bool disk = false) {
    if (!disk && !std::getenv("TMPDIR") && fs::is_directory("/dev/shm")) return "/dev/shm";
    return fs::temp_directory_path();
}

std::string freshDir(const char* tag, bool disk = false) {
    fs::path p = scratchRoot(disk) / ("footprint-" + std::string(tag) + "-" + std::to_string(getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

bool needDisplay() {
    if (std::getenv("DISPLAY")) return true;
    std::fprintf(stderr,
                 "start-up and memory need a display: run under xvfb-run -s \"-screen 0 1920x1080x24\"\n");
    return false;
}

void startup(const Options& o) {
    if (!needDisplay()) return;
    const std::string data = freshDir("startup");
    // The bare window's size: the game's default follows the screen.
    const std::vector<std::string> game = {o.kobar, "--window", "1280x720", "--data-dir", data};
    const std::vector<std::string> bare = {o.bare};
    std::vector<double> g, b, ratios;
    run(game, o.probe);  // warm-up: the first launch makes the save, later ones open it
    run(bare, o.probe);
    for (int i = 0; i < o.runs; ++i) {
        Outcome first = run(i % 2 ? bare : game, o.probe);
        Outcome second = run(i % 2 ? game : bare, o.probe);
        const Outcome& og = i % 2 ? second : first;
        const Outcome& ob = i % 2 ? first : second;
        if (!og.firstPresentNs || !ob.firstPresentNs) {
            std::fprintf(stderr, "a run presented nothing (game %d, bare %d)\n%s", og.status, ob.status,
                         og.output.c_str());
            return;
        }
        g.push_back(*og.firstPresentNs / 1e6);
        b.push_back(*ob.firstPresentNs / 1e6);
        ratios.push_back(g.back() / b.back());
    }
    std::printf("start-up to first present: game %.1f ms, bare SDL2 window %.1f ms (medians of %d)\n",
                median(g), median(b), o.runs);
    std::printf("  ratio game / bare: median %.2f, min %.2f, max %.2f\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    fs::remove_all(data);
}

void memory(const Options& o) {
    if (!needDisplay()) return;
    const std::string data = freshDir("memory");
    std::vector<std::string> args = {o.kobar,      "--window", "1280x720",
                                     "--autoplay", "--frames", std::to_string(o.memoryFrames),
                                     "--data-dir", data};
    // An older build has no report of what it drew: its figure then needs --drawn-bytes.
    if (run({o.kobar, "--help"}).output.find("--texture-report") != std::string::npos)
        args.push_back("--texture-report");
    Outcome game = run(args);
    fs::remove_all(data);
    std::vector<double> bares;
    for (int i = 0; i < 3; ++i) bares.push_back(static_cast<double>(run({o.bare}).peakRssKiB));
    double drawn = -1;
    if (o.drawnBytes) {
        drawn = *o.drawnBytes;
    } else if (auto at = game.output.find("textures drawn:"); at != std::string::npos) {
        long long count = 0, bytes = 0;
        if (std::sscanf(game.output.c_str() + at, "textures drawn: %lld, decoded bytes: %lld", &count,
                        &bytes) == 2)
            drawn = static_cast<double>(bytes);
    }
    const double mib = 1024.0 * 1024.0;
    const double gameBytes = game.peakRssKiB * 1024.0, bareBytes = median(bares) * 1024.0;
    std::printf("memory, real window, %d frames through the menus and a battle (exit %d):\n", o.memoryFrames,
                game.status);
    std::printf("  peak RSS of the game           %8.1f MiB\n", gameBytes / mib);
    std::printf("  peak RSS of a bare SDL2+GL window %5.1f MiB\n", bareBytes / mib);
    if (drawn < 0) {
        std::printf("  the game did not report what it drew; give --drawn-bytes\n");
        return;
    }
    std::printf("  decoded bytes of textures drawn %7.1f MiB\n", drawn / mib);
    std::printf("  ratio game / (bare + drawn): %.2f\n", gameBytes / (bareBytes + drawn));
}

void headless(const Options& o) {
    constexpr int kFrames = 36000;
    // Offline, as the tools and tests run it: no profile server is asked (the shipped configuration
    // names one on loopback, which may or may not be there).
    const fs::path config = fs::path(freshDir("headless-config")) / "offline.json";
    std::ofstream(config) << "{\"profileServerBaseUrl\": \"offline\"}\n";
    const double game = kFrames / 60.0;
    std::printf("headless --autoplay --campaign, %d frames (%.0f s of play), offline, start-up included:\n",
                kFrames, game);
    // The save where the tools keep theirs, and on the disk, where the syncs of its checkpoints show.
    for (bool disk : {false, true}) {
        if (disk && scratchRoot(false) == scratchRoot(true)) break;
        std::vector<double> walls;
        for (int i = 0; i < o.headlessRuns; ++i) {
            const std::string data = freshDir("headless", disk);
            Outcome r = run({o.kobar, "--headless", "--autoplay", "--campaign", "--frames",
                             std::to_string(kFrames), "--data-dir", data, "--config", config.string()});
            fs::remove_all(data);
            if (r.status != 0) {
                std::fprintf(stderr, "headless run failed (%d)\n%s", r.status, r.output.c_str());
                return;
            }
            walls.push_back(r.wallSeconds);
        }
        const double wall = median(walls);
        std::printf("  save in %-9s wall %.3f s (median of %d, min %.3f, max %.3f): %.0fx real time\n",
                    scratchRoot(disk).c_str(), wall, o.headlessRuns,
                    *std::min_element(walls.begin(), walls.end()),
                    *std::max_element(walls.begin(), walls.end()), game / wall);
    }
    fs::remove_all(config.parent_path());
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Started as build/bench/bench_footprint, this yields build/bench: the helpers are looked up
    // there and the game one level higher, as build/kobar. The working directory plays no part.
    fs::path self = fs::canonical("/proc/self/exe").parent_path();
    o.kobar = (self.parent_path() / "kobar").string();
    o.bare = (self / "bench_bare_window").string();
    o.probe = (self / "libfirst_present_probe.so").string();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances i past the value, so the loop does not take it for an option. When the value is
        // missing it returns an empty string, which atoi reads as 0 and the clamps below raise to
        // 1.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--kobar")
            o.kobar = next();
        else if (a == "--bare")
            o.bare = next();
        else if (a == "--probe")
            o.probe = next();
        else if (a == "--runs")
            o.runs = std::max(1, std::atoi(next().c_str()));
        else if (a == "--headless-runs")
            o.headlessRuns = std::max(1, std::atoi(next().c_str()));
        else if (a == "--memory-frames")
            o.memoryFrames = std::max(1, std::atoi(next().c_str()));
        else if (a == "--only")
            o.only = next();
        else if (a == "--drawn-bytes")
            o.drawnBytes = std::atof(next().c_str());
        else {
            std::fprintf(stderr,
                         "usage: %s [--only startup|memory|headless] [--runs N] [--headless-runs N]\n"
                         "          [--memory-frames N] [--kobar PATH] [--bare PATH] [--probe PATH]\n"
                         "          [--drawn-bytes N]\n",
                         argv[0]);
            return 2;
        }
    }
    if (o.only.empty() || o.only == "startup") startup(o);
    if (o.only.empty() || o.only == "memory") memory(o);
    if (o.only.empty() || o.only == "headless") headless(o);
    return 0;
}
