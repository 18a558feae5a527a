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
#include <sstream>

#include "BalancePlan.h"
#include "BalanceReport.h"
#include "JobRunner.h"
#include "ReportMarkdown.h"
#include "ReportPicture.h"
#include "TuningEdit.h"
#include "common/TuningReader.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/FileUtils.h"
#include "engine/scene/Director.h"

namespace fs = std::filesystem;
using namespace balance;

namespace {

// Runs the command through the shell and keeps at most 255 characters of its first line. A command
// that cannot start or prints nothing gives an empty string; the exit status is not looked at, so
// callers judge by the text alone.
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
    // The single quotes keep the shell from splitting a source path that contains spaces.
    const std::string git = "git -C '" + std::string(KOBAR_SOURCE_DIR) + "' ";
    std::string commit = firstLineOf(git + "rev-parse --short=12 HEAD 2>/dev/null");
    // Empty when git is absent or the folder is not a repository, as the error text is sent to
    // /dev/null.
    if (commit.empty()) return "unknown";
    // Only changes to code count: the report itself, the tests and the notes change no game.
    const std::string code = " -- . ':(exclude)docs' ':(exclude)tests' ':(exclude)*.md'";
    if (!firstLineOf(git + "status --porcelain --untracked-files=no" + code + " 2>/dev/null").empty())
        commit += "+changes";
    return commit;
}

std::string besideThisProgram(const std::string& name) {
    std::error_code ec;
    // /proc/self/exe links to the running executable, so the result does not depend on the working
    // directory or on how the program was started. If the link cannot be read, the bare name is
    // returned.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? name : (self.parent_path() / name).string();
}

// The cores this process may run on (taskset or a container may give it fewer than the machine has).
int coresGiven(int machineCores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    // When the affinity mask cannot be read, for instance because the machine has more cores than
    // cpu_set_t can hold, the machine's own count is used.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return machineCores;
    return std::max(1, CPU_COUNT(&set));
}

// Where the games keep their saves. Each game commits its database to disk a few times, and on a
// disk those waits take more time than the game itself: memory-backed /dev/shm, unless TMPDIR says.
fs::path scratchBase() {
    // Creating entries in a folder takes both write and search permission, hence the two flags.
    // With TMPDIR set, the call below reads it.
    if (!std::getenv("TMPDIR") && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

// Hands the code back so that a caller can report and leave main in one statement.
int fail(int code, const std::string& message) {
    std::fprintf(stderr, "kobar-balance: %s\n", message.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"kobar-balance: every level played by simulated players; writes report.md and report.png"};
    // Defaults are the variables' starting values: parsing leaves a variable alone when its option
    // is not given, and capture_default_str copies the value it holds at that moment into the
    // help. They must therefore be set before the options are added.
    std::string profiles = "casual,regular,regular:buys=need,regular:replays=1,expert,perfect";
    std::string levels = "all";
    std::string mode = "both";
    std::string out = "balance-report";
    std::string kobar = besideThisProgram("kobar");
    // sysconf gives -1 when it cannot tell, which the lower bound turns into one core.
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
    std::vector<std::string> compared;
    app.add_option("--compare", compared,
                   "Plays two tunings with the same seeds and reports A, B and their difference; with one "
                   "file, B is A with the --set changes")
        ->type_name("A.json [B.json]")
        ->expected(1, 2);
    std::vector<std::string> sets;
    app.add_option("--set", sets,
                   "Changes one value of the tuning played (of B when comparing), e.g. enemies.13.life=600; "
                   "may be given again")
        ->type_name("KEY=VALUE");
    app.add_option("--stuck-after", plan.stuckAfter,
                   "A player who never gives up is stuck once it has lost one level this often")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--trials", plan.trials,
                   "How often a player who buys by need has each way of fighting the level at hand played")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    double precision = 10;
    app.add_option(
           "--precision", precision,
           "The half-width, in points, of a win rate's 95% interval that the report counts the runs for")
        ->check(CLI::Range(0.1, 50.0))
        ->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help arrives here as an exception too; exit prints the fitting text and returns the
        // status for it.
        return app.exit(e);
    }
    // The option is in percentage points and the plan holds a share: 10 becomes 0.1.
    plan.precision = precision / 100;

    // For "casual,expert" the commas are taken at 6 and then, with none left, at the length 13; at
    // becomes 14 and the loop ends. Because of the <=, an empty list or a trailing comma still
    // hands an empty profile to the parser instead of passing unnoticed.
    for (std::size_t at = 0; at <= profiles.size();) {
        const std::size_t comma = std::min(profiles.find(',', at), profiles.size());
        std::string why;
        std::optional<PlayerSkill> skill = PlayerSkill::parse(profiles.substr(at, comma - at), &why);
        if (!skill) return fail(2, "--profiles: " + why);
        plan.profiles.push_back(*skill);
        at = comma + 1;
    }
    // Shared from here on: the level parser, the --set parser, the side lambda and the picture all
    // leave their reason in this string.
    std::string why;
    if (!parseLevels(levels, plan.levels, why)) return fail(2, "--levels: " + why);
    // Each flag is switched off only by the opposite mode, so "both" leaves the two on.
    plan.fresh = mode != "campaign";
    plan.campaign = mode != "fresh";
    if (access(kobar.c_str(), X_OK) != 0) return fail(2, "cannot run the game " + kobar + " (see --kobar)");
    std::vector<TuningChange> changes;
    for (const std::string& s : sets) {
        // Checks the key=value form alone; whether the key exists is known once a tuning has been
        // loaded in side.
        std::optional<TuningChange> c = parseTuningChange(s, why);
        if (!c) return fail(2, why);
        changes.push_back(*c);
    }
    if (!compared.empty() && !tuning.empty())
        return fail(2, "--tuning and --compare: give the tunings to --compare");
    // Without a change A and B would be the same tuning, and the comparison would have nothing to
    // show.
    if (compared.size() == 1 && changes.empty())
        return fail(2, "--compare with one tuning compares it with itself changed: give --set KEY=VALUE");

    std::string work = (scratchBase() / "kobar-balance-XXXXXX").string();
    // mkdtemp writes the name it chose over the XXXXXX in work itself, so work must be a
    // modifiable string, and the paths built from it must come after this call.
    if (!mkdtemp(work.data())) return fail(1, "cannot make a scratch folder");
    // Removes the scratch folder on each way out of main from here on, the early failures
    // included. It keeps its own copy of the path, so it has to be made after mkdtemp has filled
    // the name in.
    struct RemoveWork {
        std::string dir;
        ~RemoveWork() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } removeWork{work};

    // Every tuning is checked once here, so a bad value stops the run before thousands of games each
    // refuse it; one changed by --set is written into the scratch folder for the games to read.
    auto side = [&](const std::string& flag, const std::string& label, const std::string& file,
                    const std::vector<TuningChange>& edits) -> std::optional<Side> {
        // Builds one tuning to play, or returns nothing with the reason in why. The tuning path
        // stays empty when neither a file nor an edit is given, and then the reader's check below
        // is skipped.
        Side s;
        s.label = label;
        s.named = file;
        s.file = file;
        for (const TuningChange& c : edits) s.sets.push_back(c.text());
        std::error_code ec;
        // Edits without a file start from the shipped tuning, so its path is needed even when no
        // file was named.
        const std::string path = file.empty() ? std::string(KOBAR_DEFAULT_RESOURCE_DIR) + "/tuning.json"
                                              : fs::absolute(file, ec).string();
        const std::string shown =
            file.empty() ? std::string("the shipped tuning") : flag + " \"" + file + "\"";
        if (ec) {
            why = shown + ": " + ec.message();
            return std::nullopt;
        }
        if (!file.empty()) s.tuning = path;
        if (!edits.empty()) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // A failed open leaves the stream in a failed state, so this one test after the read
            // covers a missing file as well.
            if (!in) {
                why = shown + ": cannot be read";
                return std::nullopt;
            }
            std::optional<std::string> changed = applyTuningChanges(text.str(), edits, why);
            if (!changed) return std::nullopt;
            // The label keeps the file names of two sides apart in the one scratch folder; a lone
            // tuning has no label and becomes tuning-changed.json.
            s.tuning = work + "/tuning-" + (label.empty() ? "changed" : label) + ".json";
            // The unnamed stream closes at the end of this statement, so the text is in the file
            // before TuningReader opens it below.
            std::ofstream(s.tuning) << *changed;
            std::string list;
            for (const TuningChange& c : edits) list += (list.empty() ? "" : " ") + c.text();
            // The name that also appears in errors: life set on the shipped file reads "shipped
            // with enemies.13.life=600".
            s.named = (file.empty() ? std::string("shipped") : file) + " with " + list;
        }
        // applyTuningChanges checks just the key and the kind of value, so an edited file has to
        // pass the reader here, after it is written.
        if (!s.tuning.empty() && !TuningReader::read(s.tuning, why)) {
            why = (edits.empty() ? shown : "--set, " + s.named) + ": " + why;
            return std::nullopt;
        }
        return s;
    };
    plan.sides.clear();
    if (compared.empty()) {
        std::optional<Side> only = side("--tuning", "", tuning, changes);
        if (!only) return fail(2, why);
        plan.sides.push_back(*only);
    } else {
        std::optional<Side> a = side("--compare", "A", compared[0], {});
        if (!a) return fail(2, why);
        // A is built without edits, and the --set changes go to B alone. With one file given, both
        // sides start from it and differ by those changes.
        std::optional<Side> b =
            side("--compare", "B", compared.size() == 2 ? compared[1] : compared[0], changes);
        if (!b) return fail(2, why);
        plan.sides = {*a, *b};
    }

    std::error_code ec;
    // Made before the games, so that a folder that cannot be created costs no playing time; one
    // that already exists is no error.
    fs::create_directories(out, ec);
    if (ec) return fail(1, "cannot make " + out + ": " + ec.message());

    // The commit of the code that plays, taken before the games: what is edited meanwhile is not in them.
    const std::string commit = sourceCommit();
    // A steady clock, so a change of the system time during the games does not distort the
    // duration.
    const auto started = std::chrono::steady_clock::now();
    const std::vector<Job> jobs = makeJobs(plan);
    ProgressBar bar(jobs.size());
    RunCounts counts;
    // The lambda refers to bar, which therefore has to outlive this call; finish follows once the
    // outputs are back.
    const std::vector<JobOutput> outputs = runJobs(
        kobar, plan, jobs, jobsAtOnce, work,
        [&](std::size_t done, std::size_t trials) { bar.update(done, trials); }, &counts);
    bar.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const Report report = buildReport(plan, jobs, outputs,
                                      ReportMeta{commit, machineCores, cores, jobsAtOnce, seconds}, counts);
    const fs::path dir(out);
    std::ofstream(dir / "report.md") << markdown(report);
    std::ofstream(dir / "runs.csv") << runsCsv(report, jobs, outputs);
    const std::string purchases = purchasesCsv(report, jobs, outputs);
    // An empty text means there is nothing to list, and then no file is made.
    if (!purchases.empty()) std::ofstream(dir / "purchases.csv") << purchases;

    // The search path has to be in place before the picture is drawn, as the drawing uses the
    // engine.
    engine::FileUtils::getInstance().setSearchPaths({std::string(KOBAR_DEFAULT_RESOURCE_DIR) + "/"});
    const bool drawn = drawReportPicture(report, (dir / "report.png").string(), why);
    // Runs before the result is looked at, so the engine is reset and its pool emptied after a
    // failed drawing too.
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::getInstance().clear();
    // The Markdown and CSV files have been written by now, so a failed picture changes the exit
    // status but does not cost the figures.
    if (!drawn) return fail(1, why);

    std::printf(
        "kobar-balance: %zu games in %.0f s, %d at once on %d cores; wrote %s/report.md and report.png\n",
        jobs.size(), seconds, jobsAtOnce, cores, out.c_str());
    // Failed games do not stop the report: it is written and announced first, and the status of 1
    // then tells a calling script that some results are absent.
    if (report.failedRuns > 0)
        return fail(1, std::to_string(report.failedRuns) + " games failed; see runs.csv for their seeds");
    return 0;
}
