// kobar-balance: plays every level of the four kingdoms with simulated players of several skills,
// each game a headless kobar of its own, in parallel, and writes report.md, report.png and runs.csv.
//   kobar-balance [--profiles casual,regular,expert,perfect] [--runs N] [--seed S] [--out DIR] ...
// Exit status: 0 written, 1 a game failed or a file could not be written, 2 a bad command line.
#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BalancePlan.h"
#include "BalanceReport.h"
#include "JobRunner.h"
#include "ReportPicture.h"
#include "common/TuningReader.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"

namespace fs = std::filesystem;
using namespace balance;

namespace {

std::string firstLineOf(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        if (std::fgets(buf, sizeof buf, p)) out = buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The commit of the source tree the tool was built from, marked when its code has uncommitted changes.
std::string sourceCommit() {
    const std::string git = "git -C '" + std::string(KOBAR_SOURCE_DIR) + "' ";
    std::string commit = firstLineOf(git + "rev-parse --short=12 HEAD 2>/dev/null");
    if (commit.empty()) return "unknown";
    // Only changes to code count: the report itself, the tests and the notes change no game.
    const std::string code = " -- . ':(exclude)docs' ':(exclude)tests' ':(exclude)*.md'";
    if (!firstLineOf(git + "status --porcelain --untracked-files=no" + code + " 2>/dev/null").empty())
        commit += "+changes";
    return commit;
}

std::string besideThisProgram(const std::string& name) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? name : (self.parent_path() / name).string();
}

// The cores this process may run on (taskset or a container may give it fewer than the machine has).
int coresGiven(int machineCores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return machineCores;
    return std::max(1, CPU_COUNT(&set));
}

// Where the games keep their saves. Each game commits its database to disk a few times, and on a
// disk those waits take more time than the game itself: memory-backed /dev/shm, unless TMPDIR says.
fs::path scratchBase() {
    if (!std::getenv("TMPDIR") && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "kobar-balance: %s\n", message.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kobar-balance: every level played by simulated players; writes report.md and report.png"};
    std::string profiles = "casual,regular,expert,perfect";
    std::string levels = "all";
    std::string mode = "both";
    std::string out = "balance-report";
    std::string kobar = besideThisProgram("kobar");
    const int machineCores = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    const int cores = coresGiven(machineCores);
    int jobsAtOnce = cores;
    Plan plan;
    app.add_option("--profiles", profiles,
                   "Players, comma-separated: casual, regular, expert, perfect, each optionally with "
                   ":key=value changes, e.g. regular:rate=3:noise=25")
        ->capture_default_str();
    app.add_option("--runs", plan.runs, "Games per level and player (each with its own seed)")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--seed", plan.seed, "Base seed; the same seed gives the same report")
        ->capture_default_str();
    app.add_option("--levels", levels, "Levels played from a fresh save: all, or a list like 1-1,1-4")
        ->capture_default_str();
    app.add_option("--mode", mode,
                   "fresh (each level from a fresh save), campaign (level after level) or both")
        ->check(CLI::IsMember({"fresh", "campaign", "both"}))
        ->capture_default_str();
    app.add_option("--jobs", jobsAtOnce, "Games at once (default: the machine's cores)")
        ->check(CLI::Range(1, 1024));
    app.add_option("--out", out, "Folder for report.md, report.png and runs.csv")->capture_default_str();
    app.add_option("--kobar", kobar, "The game to play (default: kobar beside this program)");
    std::string tuning;
    app.add_option("--tuning", tuning, "Every game plays with this tuning file (default: the shipped one)")
        ->type_name("FILE");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

    for (std::size_t at = 0; at <= profiles.size();) {
        const std::size_t comma = std::min(profiles.find(',', at), profiles.size());
        std::string why;
        std::optional<PlayerSkill> skill = PlayerSkill::parse(profiles.substr(at, comma - at), &why);
        if (!skill) return fail(2, "--profiles: " + why);
        plan.profiles.push_back(*skill);
        at = comma + 1;
    }
    std::string why;
    if (!parseLevels(levels, plan.levels, why)) return fail(2, "--levels: " + why);
    plan.fresh = mode != "campaign";
    plan.campaign = mode != "fresh";
    if (access(kobar.c_str(), X_OK) != 0) return fail(2, "cannot run the game " + kobar + " (see --kobar)");
    if (!tuning.empty()) {
        // Checked once here, so a bad value stops the run before thousands of games each refuse it.
        std::error_code ec;
        plan.tuning = fs::absolute(tuning, ec).string();
        if (ec) return fail(2, "--tuning \"" + tuning + "\": " + ec.message());
        if (!TuningReader::read(plan.tuning, why)) return fail(2, "--tuning \"" + tuning + "\": " + why);
    }

    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) return fail(1, "cannot make " + out + ": " + ec.message());
    std::string work = (scratchBase() / "kobar-balance-XXXXXX").string();
    if (!mkdtemp(work.data())) return fail(1, "cannot make a scratch folder");

    // The commit of the code that plays, taken before the games: what is edited meanwhile is not in them.
    const std::string commit = sourceCommit();
    const auto started = std::chrono::steady_clock::now();
    const std::vector<Job> jobs = makeJobs(plan);
    ProgressBar bar(jobs.size());
    const std::vector<JobOutput> outputs =
        runJobs(kobar, plan, jobs, jobsAtOnce, work, [&](std::size_t done) { bar.update(done); });
    bar.finish();
    fs::remove_all(work, ec);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const Report report =
        buildReport(plan, jobs, outputs, ReportMeta{commit, machineCores, cores, jobsAtOnce});
    const fs::path dir(out);
    std::ofstream(dir / "report.md") << markdown(report);
    std::ofstream(dir / "runs.csv") << runsCsv(report, jobs, outputs);

    engine::FileUtils::getInstance().setSearchPaths({std::string(KOBAR_DEFAULT_RESOURCE_DIR) + "/"});
    const bool drawn = drawReportPicture(report, (dir / "report.png").string(), why);
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::getInstance().clear();
    if (!drawn) return fail(1, why);

    std::printf(
        "kobar-balance: %zu games in %.0f s, %d at once on %d cores; wrote %s/report.md and report.png\n",
        jobs.size(), seconds, jobsAtOnce, cores, out.c_str());
    if (report.failedRuns > 0)
        return fail(1, std::to_string(report.failedRuns) + " games failed; see runs.csv for their seeds");
    return 0;
}
