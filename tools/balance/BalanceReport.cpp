/*
 * Folds the journals of the games into the report's tables. buildReport first goes over the jobs
 * and pours each parsed journal into raw lists of values; a second pass reduces those lists to
 * spreads, means and shares, and compare then tests side A against side B on them. A campaign is
 * read in two ways: addCampaign counts it once for each persistence, up to the battle where that
 * player would stop, while followCampaign takes it whole. hardestLevels ranks levels from the
 * finished report, and the CSV writers go back to the raw outputs.
 */
#include "BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <tuple>

#include "selfplay/SkillDice.h"

namespace balance {

namespace {

// Marks a mean of nothing, which is not the same as 0; hardestLevels tests for it before it sorts,
// since NaN would break the ordering.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The hours to finish of a campaign that did not finish: it ranks behind every finished one
// instead of dropping out of the figures.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kFramesPerSecond = 60;
constexpr double kFramesPerHour = 60 * 60 * 60;
// The chance model's quits are drawn from the campaign's seed and this.
constexpr std::uint64_t kQuitStream = 0x71;

double mean(const std::vector<double>& v) {
    if (v.empty()) return kNaN;
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// The spending between two battles of a campaign: what the purse lost while no battle was fought.
int spentBetween(int after, int nextBefore) {
    // A purse that grew between battles counts as nothing spent: 500 then 380 is 120, 500 then 520
    // is 0.
    return std::max(0, after - nextBefore);
}

// A campaign's purses and time, added up battle by battle: what its battles earned, what was spent
// between them, and the frames spent fighting.
struct Takings {
    double fighting = 0, coinsEarned = 0, coinsSpent = 0, goldEarned = 0, goldSpent = 0;

    // The battle `i` of `b`, and the spending since the one before it.
    void add(const std::vector<Battle>& b, std::size_t i) {
        // Call it with i rising from 0 without gaps: each call adds only the gap just before its
        // battle, so a skipped battle loses its spending too.
        if (i > 0) {
            coinsSpent += spentBetween(b[i - 1].coinsAfter, b[i].coinsBefore);
            goldSpent += spentBetween(b[i - 1].goldAfter, b[i].goldBefore);
        }
        coinsEarned += b[i].coinsAfter - b[i].coinsBefore;
        goldEarned += b[i].goldAfter - b[i].goldBefore;
        fighting += b[i].frames;
    }
};

// Raw values of one level's fresh-save games. wallWon takes the won battles and lostProgress the
// lost ones, so their lengths differ; the other lists take both.
struct FreshValues {
    std::vector<double> wallWon, lostProgress, coins, gold, powerUps;
};

struct BreachValues {
    std::vector<double> waves;
    std::map<int, double> taken;
};

// The figures after a given number of battles, one value for each campaign that got that far.
struct AlongValues {
    std::vector<double> levelsWon, hours, coinsEarned, coinsSpent, goldEarned, goldSpent;
};

// The first `count` battles of a campaign as one player of a persistence plays them.
void addCampaign(CampaignFigures& f, const RunResult& run, std::size_t count, Persistence persistence,
                 std::vector<std::array<double, kUpgradeKinds>>& finalUpgrades) {
    const std::vector<Battle>& b = run.battles;
    ++f.runs;
    // How the journal ended matters only to a player who plays it to its end. If 30 battles were
    // recorded and this one bears 12, it gave up, even if the recorded game went on to complete
    // the campaign.
    const bool all = count == b.size();
    const bool finished = all && run.stop == "campaign completed";
    if (finished)
        ++f.finished;
    else if (!all)
        ++f.gaveUp;
    else if (run.stop == "gave up")
        // Still at it after the campaign's own limit: a player who never gives up is stuck there.
        (persistence == Persistence::kNever ? f.stuck : f.gaveUp) += 1;
    else
        ++f.cut;
    // Counts levels, not victories: winning the same level again adds nothing.
    std::vector<bool> won(kLevels, false);
    int levels = 0, lost = 0;
    Takings t;
    for (std::size_t i = 0; i < count; ++i) {
        t.add(b, i);
        lost += b[i].won ? 0 : 1;
        const auto at = static_cast<std::size_t>(b[i].level.index());
        if (b[i].won && !won[at]) {
            won[at] = true;
            ++levels;
        }
    }
    const double fighting = t.fighting;
    // The clock at the last battle borne includes the time between battles. Where the journal has
    // none (a negative value), fighting time stands in, and the hours between come out as 0.
    const double playedFrames =
        count > 0 && b[count - 1].at >= 0 ? static_cast<double>(b[count - 1].at) : fighting;
    f.levelsWon.push_back(levels);
    f.battles.push_back(static_cast<double>(count));
    f.lostShare.push_back(count ? static_cast<double>(lost) / static_cast<double>(count) : 0);
    f.hoursFighting.push_back(fighting / kFramesPerHour);
    f.hoursPlayed.push_back(playedFrames / kFramesPerHour);
    f.hoursBetween.push_back(std::max(0.0, playedFrames - fighting) / kFramesPerHour);
    f.hoursToFinish.push_back(finished ? playedFrames / kFramesPerHour : kInfinity);
    // These are sums for now; finishCampaign divides them by the runs.
    f.coinsEarned += t.coinsEarned;
    f.coinsSpent += t.coinsSpent;
    f.goldEarned += t.goldEarned;
    f.goldSpent += t.goldSpent;
    std::array<double, kUpgradeKinds> ups{};
    // The upgrades held at the last battle this player fought, not at the end of the journal; all
    // 0 if none was fought.
    for (std::size_t u = 0; u < ups.size(); ++u) ups[u] = count ? upgradeSteps(b[count - 1].upgrades[u]) : 0;
    finalUpgrades.push_back(ups);
}

// Call it once, after the last addCampaign: the coin and gold sums are divided in place, so a
// second call would divide them again.
void finishCampaign(CampaignFigures& f, const std::vector<std::array<double, kUpgradeKinds>>& finalUpgrades) {
    f.levels = stats::spread(f.levelsWon);
    f.battleCount = stats::spread(f.battles);
    f.lost = stats::spread(f.lostShare);
    f.played = stats::spread(f.hoursPlayed);
    f.fighting = stats::spread(f.hoursFighting);
    f.between = stats::spread(f.hoursBetween);
    f.toFinish = stats::spread(f.hoursToFinish);
    if (f.runs > 0) {
        const double n = f.runs;
        f.coinsEarned /= n;
        f.coinsSpent /= n;
        f.goldEarned /= n;
        f.goldSpent /= n;
        for (std::size_t u = 0; u < f.finalUpgrades.size(); ++u) {
            double sum = 0;
            for (const auto& ups : finalUpgrades) sum += ups[u];
            f.finalUpgrades[u] = sum / n;
        }
    } else {
        f.coinsEarned = f.coinsSpent = f.goldEarned = f.goldSpent = kNaN;
    }
}

// The never-giving-up path of a campaign: the losses before each level's first win, where its
// battles were lost, and its figures battle by battle.
void followCampaign(const RunResult& run, std::array<LevelRow, kLevels>& rows,
                    std::array<BreachValues, kLevels>& breaches, std::array<BreachRow, kLevels>& breachRows,
                    std::vector<AlongValues>& along, std::vector<std::pair<double, double>>& way) {
    std::array<int, kLevels> lossesAt{};
    std::array<bool, kLevels> reached{}, won{};
    int levels = 0;
    Takings t;
    const std::vector<Battle>& b = run.battles;
    // Sized for the longest campaign so far, plus the starting point at index 0. Growing it here,
    // before the loop, keeps the reference taken to each element valid.
    if (along.size() < b.size() + 1) along.resize(b.size() + 1);
    // Every campaign starts at zero, even one without battles, so index 0 counts all the campaigns
    // followed.
    for (auto* v : {&along[0].levelsWon, &along[0].hours, &along[0].coinsEarned, &along[0].coinsSpent,
                    &along[0].goldEarned, &along[0].goldSpent})
        v->push_back(0);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const auto at = static_cast<std::size_t>(b[i].level.index());
        reached[at] = true;
        if (!b[i].won) {
            // Losses stop counting at the level's first win. The breach figures below still take
            // later ones, since they ask where battles are lost, not how long a level held the
            // player up.
            if (!won[at]) ++lossesAt[at];
            BreachRow& row = breachRows[at];
            BreachValues& v = breaches[at];
            ++row.lost;
            // A loss without a wave still counts as lost but stays out of the wave spread;
            // waveTold later says how many losses the spread rests on.
            if (b[i].wave > 0) v.waves.push_back(b[i].wave);
            row.bossOut += b[i].boss ? 1 : 0;
            for (const auto& [type, life] : b[i].blows) v.taken[type] += life;
        } else if (!won[at]) {
            won[at] = true;
            ++levels;
            // Only a first win adds a value, so the length of this list is the number of campaigns
            // that won the level. One that never won it leaves its losses out here and shows up
            // only in campaignsReached.
            rows[at].lossesBeforeWin.push_back(lossesAt[at]);
        }
        t.add(b, i);
        AlongValues& a = along[i + 1];
        a.levelsWon.push_back(levels);
        a.hours.push_back((b[i].at >= 0 ? static_cast<double>(b[i].at) : t.fighting) / kFramesPerHour);
        a.coinsEarned.push_back(t.coinsEarned);
        a.coinsSpent.push_back(t.coinsSpent);
        a.goldEarned.push_back(t.goldEarned);
        a.goldSpent.push_back(t.goldSpent);
        if (way.empty()) way.emplace_back(0, 0);
        way.emplace_back(a.hours.back(), levels);
    }
    // Once for each campaign, however many battles it fought at the level.
    for (std::size_t l = 0; l < kLevels; ++l) rows[l].campaignsReached += reached[l] ? 1 : 0;
}

void finishBreaches(std::array<BreachValues, kLevels>& values, std::array<BreachRow, kLevels>& rows) {
    for (std::size_t l = 0; l < kLevels; ++l) {
        BreachRow& row = rows[l];
        row.waveTold = static_cast<int>(values[l].waves.size());
        row.wave = stats::spread(values[l].waves);
        row.wallTaken = 0;
        for (const auto& [type, life] : values[l].taken) row.wallTaken += life;
        row.shares.clear();
        // Shares of the total wall loss: 30 from one type and 10 from another give 0.75 and 0.25.
        // With nothing taken the list stays empty, which avoids dividing by 0.
        for (const auto& [type, life] : values[l].taken)
            if (row.wallTaken > 0) row.shares.emplace_back(type, life / row.wallTaken);
        // Largest share first. The map hands the types over in rising order and the sort is
        // stable, so equal shares stay in that order.
        std::stable_sort(row.shares.begin(), row.shares.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
    }
}

void compare(Report& r) {
    Differences& d = r.differences;
    if (r.sides.size() != 2) return;
    d.compared = true;
    const SideReport& a = r.sides[0];
    const SideReport& b = r.sides[1];
    const std::size_t profiles = r.plan.profiles.size();
    // Sized before the first test: the two families hold pointers to elements of these vectors,
    // and a later resize would leave them dangling.
    d.levels.resize(profiles);
    d.campaigns.resize(profiles);
    // Two families, each weighed on its own: the campaigns' figures and the levels'. A figure
    // whose games A and B played alike, every one (the same seeds, a change that never reached
    // them), is no question at all and is not tested.
    std::vector<Difference*> campaignTests, levelTests;
    auto shares = [&](std::vector<Difference*>& family, Difference& diff, int x, int n, int y, int m) {
        if (n > 0 && m > 0 && !(x == y && n == m)) {
            diff.p = stats::fisherExact(x, n, y, m);
            family.push_back(&diff);
        }
    };
    auto ranks = [&](std::vector<Difference*>& family, Difference& diff, const std::vector<double>& x,
                     const std::vector<double>& y) {
        if (!x.empty() && !y.empty() && x != y) {
            diff.p = stats::mannWhitney(x, y);
            family.push_back(&diff);
        }
    };
    for (std::size_t p = 0; p < profiles; ++p) {
        for (std::size_t l = 0; l < kLevels; ++l) {
            const LevelRow& ra = a.rows[p][l];
            const LevelRow& rb = b.rows[p][l];
            LevelDifferences& ld = d.levels[p][l];
            // A twin's fresh rows are another profile's, tested there.
            if (freshTwin(r.plan, static_cast<int>(p)) < 0 && ra.seconds != rb.seconds) {
                // Reached only when the seconds of the two sides differ. Equal lists, run for run,
                // mean the change did not touch these games.
                shares(levelTests, ld.winRate, ra.wins, ra.runs, rb.wins, rb.runs);
                ranks(levelTests, ld.time, ra.seconds, rb.seconds);
            }
            // Outside the twin check, because these losses come from campaigns, and a twin plays
            // its own campaigns.
            ranks(levelTests, ld.losses, ra.lossesBeforeWin, rb.lossesBeforeWin);
        }
        for (std::size_t k = 0; k < kPersistences; ++k) {
            const CampaignFigures& ca = a.campaigns[p][k];
            const CampaignFigures& cb = b.campaigns[p][k];
            CampaignDifferences& cd = d.campaigns[p][k];
            if (ca.runs == 0 || cb.runs == 0 ||
                (ca.battles == cb.battles && ca.hoursPlayed == cb.hoursPlayed))
                continue;
            cd.finished.p = stats::fisherExact(ca.finished, ca.runs, cb.finished, cb.runs);
            campaignTests.push_back(&cd.finished);
            for (auto [diff, x, y] : {std::tuple{&cd.levels, &ca.levelsWon, &cb.levelsWon},
                                      std::tuple{&cd.battles, &ca.battles, &cb.battles},
                                      std::tuple{&cd.played, &ca.hoursPlayed, &cb.hoursPlayed},
                                      std::tuple{&cd.toFinish, &ca.hoursToFinish, &cb.hoursToFinish}}) {
                // A rank test looks only at order, so the infinite hours of unfinished campaigns
                // can take part: they tie at the top.
                diff->p = stats::mannWhitney(*x, *y);
                campaignTests.push_back(diff);
            }
        }
    }
    // The p-values are gathered in the family's order, so found[i] belongs to the family's entry
    // i. Each family is judged by itself, so many level tests don't change the verdict on the
    // campaigns.
    for (auto* family : {&campaignTests, &levelTests}) {
        std::vector<double> p;
        for (const Difference* diff : *family) p.push_back(diff->p);
        const std::vector<bool> found = stats::discoveries(p, 0.05);
        for (std::size_t i = 0; i < family->size(); ++i) {
            (*family)[i]->marked = found[i];
            d.marked += found[i] ? 1 : 0;
        }
    }
    d.campaignTests = static_cast<int>(campaignTests.size());
    d.levelTests = static_cast<int>(levelTests.size());
    d.tests = d.campaignTests + d.levelTests;
}

}  // namespace

// outputs[j] must be the output of jobs[j]: the two lists are matched by position alone, and there
// must be an output for every job.
Report buildReport(const Plan& plan, const std::vector<Job>& jobs, const std::vector<JobOutput>& outputs,
                   const ReportMeta& meta, const RunCounts& counts) {
    Report r;
    r.meta = meta;
    r.counts = counts;
    r.plan = plan;
    r.runCount = jobs.size();
    const std::size_t profiles = plan.profiles.size();
    const std::size_t sides = plan.sides.size();
    // One for each profile, in the plan's order, so it can be indexed by a job's profile.
    for (const PlayerSkill& s : plan.profiles) r.quitModels.push_back(QuitModel::fitted(s.patience));
    r.sides.resize(sides);
    for (SideReport& s : r.sides) {
        s.rows.resize(profiles);
        s.breaches.resize(profiles);
        s.campaigns.resize(profiles);
        s.along.resize(profiles);
        s.runsAlong.resize(profiles);
    }

    using PerLevel = std::array<FreshValues, kLevels>;
    // Raw values by side, then profile, then level. They live only as long as this call; the
    // report keeps what the second pass makes of them.
    std::vector<std::vector<PerLevel>> fresh(sides, std::vector<PerLevel>(profiles));
    std::vector<std::vector<std::array<BreachValues, kLevels>>> breaches(
        sides, std::vector<std::array<BreachValues, kLevels>>(profiles));
    std::vector<std::vector<std::vector<AlongValues>>> along(sides,
                                                             std::vector<std::vector<AlongValues>>(profiles));
    using Finals = std::vector<std::array<double, kUpgradeKinds>>;
    std::vector<std::vector<std::array<Finals, kPersistences>>> finals(
        sides, std::vector<std::array<Finals, kPersistences>>(profiles));

    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const Job& job = jobs[j];
        const auto p = static_cast<std::size_t>(job.profile);
        const auto s = static_cast<std::size_t>(job.side);
        SideReport& side = r.sides[s];
        RunResult run;
        std::string why;
        // A game that failed or whose journal can't be read is counted as failed and enters no
        // other figure, so it does not pass for a loss.
        if (outputs[j].exitStatus != 0 || !parseJournal(outputs[j].lines, run, why)) {
            ++side.failedRuns;
            ++r.failedRuns;
            continue;
        }
        if (!job.campaign) {
            const auto at = static_cast<std::size_t>(job.level.index());
            LevelRow& row = side.rows[p][at];
            FreshValues& v = fresh[s][p][at];
            // Counted before the check for a battle, so a game without a finished one still weighs
            // on the win rate: 20 runs with 12 won and 2 unfinished give 0.6, with 18 durations.
            ++row.runs;
            if (run.battles.empty()) {
                ++row.unfinished;
                continue;
            }
            const Battle& b = run.battles.front();
            row.wins += b.won ? 1 : 0;
            row.seconds.push_back(b.frames / kFramesPerSecond);
            if (b.won)
                v.wallWon.push_back(b.wall);
            else
                v.lostProgress.push_back(b.progress);
            v.coins.push_back(b.coinsAfter - b.coinsBefore);
            v.gold.push_back(b.goldAfter - b.goldBefore);
            v.powerUps.push_back(b.powerUps);
            // Without campaigns, the places battles are lost come from these.
            if (!plan.campaign && !b.won) {
                // With campaigns in the plan, followCampaign fills these rows instead; the
                // condition keeps the two sources from being mixed.
                BreachRow& breach = side.breaches[p][at];
                ++breach.lost;
                if (b.wave > 0) breaches[s][p][at].waves.push_back(b.wave);
                breach.bossOut += b.boss ? 1 : 0;
                for (const auto& [type, life] : b.blows) breaches[s][p][at].taken[type] += life;
            }
            continue;
        }

        std::vector<CampaignStep> steps;
        std::vector<bool> won(kLevels, false);
        for (const Battle& b : run.battles) {
            const auto at = static_cast<std::size_t>(b.level.index());
            // The first value says whether the level was still unwon before this battle, so it
            // must be taken before `won` is updated.
            steps.push_back({!won[at], b.won});
            won[at] = won[at] || b.won;
        }
        const PlayerSkill& skill = plan.profiles[p];
        for (int k = 0; k < kPersistences; ++k) {
            const auto persistence = static_cast<Persistence>(k);
            // The persistences share one seed for their quits, and a job's seed has no side in it,
            // so A and B draw from the same stream as well.
            const std::size_t count = battlesBorne(steps, persistence, skill.patience, r.quitModels[p],
                                                   SkillDice::mix(job.seed, kQuitStream));
            addCampaign(side.campaigns[p][static_cast<std::size_t>(k)], run, count, persistence,
                        finals[s][p][static_cast<std::size_t>(k)]);
        }
        // One path for each campaign, added first because followCampaign fills the last one; it
        // stays empty for a campaign without battles.
        side.runsAlong[p].emplace_back();
        followCampaign(run, side.rows[p], breaches[s][p], side.breaches[p], along[s][p],
                       side.runsAlong[p].back());
    }

    for (std::size_t s = 0; s < sides; ++s) {
        SideReport& side = r.sides[s];
        for (std::size_t p = 0; p < profiles; ++p) {
            const int twin = freshTwin(plan, static_cast<int>(p));
            for (std::size_t l = 0; l < kLevels; ++l) {
                LevelRow& row = side.rows[p][l];
                if (twin >= 0) {
                    // The same player in a battle: its twin's fresh-save games stand for its own.
                    const LevelRow& t = side.rows[static_cast<std::size_t>(twin)][l];
                    // Only the fresh-save figures are taken over. The losses before a win and the
                    // campaign counts in this row are the profile's own.
                    row.runs = t.runs;
                    row.wins = t.wins;
                    row.unfinished = t.unfinished;
                    row.seconds = t.seconds;
                    fresh[s][p][l] = fresh[s][static_cast<std::size_t>(twin)][l];
                }
                const FreshValues& v = fresh[s][p][l];
                row.time = stats::spread(row.seconds);
                row.wallLeft = mean(v.wallWon);
                row.lostProgress = mean(v.lostProgress);
                row.coins = mean(v.coins);
                row.gold = mean(v.gold);
                row.powerUps = mean(v.powerUps);
                row.campaignsWon = static_cast<int>(row.lossesBeforeWin.size());
                row.losses = stats::spread(row.lossesBeforeWin);
            }
            finishBreaches(breaches[s][p], side.breaches[p]);
            for (std::size_t k = 0; k < kPersistences; ++k)
                finishCampaign(side.campaigns[p][k], finals[s][p][k]);
            // Later points rest on fewer campaigns: with one of 10 battles and one of 30 there are
            // 31 points, with 2 runs in points 0 to 10 and 1 run from 11 on.
            for (const AlongValues& a : along[s][p]) {
                AlongPoint point;
                point.runs = static_cast<int>(a.levelsWon.size());
                point.levelsWon = stats::spread(a.levelsWon);
                point.hours = stats::spread(a.hours);
                point.coinsEarned = stats::spread(a.coinsEarned);
                point.coinsSpent = stats::spread(a.coinsSpent);
                point.goldEarned = stats::spread(a.goldEarned);
                point.goldSpent = stats::spread(a.goldSpent);
                side.along[p].push_back(point);
            }
        }
    }
    // Comes last because it reads the finished rows, including the durations copied from twins.
    compare(r);
    return r;
}

std::vector<LevelId> hardestLevels(const Report& report, int side, int profile, int count) {
    const auto& rows = report.sides[static_cast<std::size_t>(side)].rows[static_cast<std::size_t>(profile)];
    std::vector<LevelId> levels = report.plan.levels;
    // A level without fresh-save runs counts as always won, so it sorts behind those that were
    // lost at times.
    auto winRate = [&](const LevelRow& r) { return r.runs ? static_cast<double>(r.wins) / r.runs : 1.0; };
    // A level the campaigns fought and never won weighs as more losses than any that was won.
    auto lossesOf = [&](const LevelRow& r) {
        if (r.campaignsReached == 0) return 0.0;
        // Each campaign that reached the level without winning it outweighs the median: 20
        // reached, 15 won and a median of 3 give 5000003.
        return r.campaignsWon == 0 ? 1e9 : r.losses.median + 1e6 * (r.campaignsReached - r.campaignsWon);
    };
    auto wallOf = [&](const LevelRow& r) { return std::isnan(r.wallLeft) ? -1.0 : r.wallLeft; };
    auto reachOf = [&](const LevelRow& r) { return std::isnan(r.lostProgress) ? 101.0 : r.lostProgress; };
    // Hardest first: the lowest win rate, then the least progress in lost battles, then the most
    // losses before a win, then the least wall left. Levels equal in all four keep the plan's
    // order.
    std::stable_sort(levels.begin(), levels.end(), [&](const LevelId& a, const LevelId& b) {
        const LevelRow& ra = rows[static_cast<std::size_t>(a.index())];
        const LevelRow& rb = rows[static_cast<std::size_t>(b.index())];
        if (winRate(ra) != winRate(rb)) return winRate(ra) < winRate(rb);
        if (reachOf(ra) != reachOf(rb)) return reachOf(ra) < reachOf(rb);
        if (lossesOf(ra) != lossesOf(rb)) return lossesOf(ra) > lossesOf(rb);
        return wallOf(ra) < wallOf(rb);
    });
    if (static_cast<int>(levels.size()) > count) levels.resize(static_cast<std::size_t>(count));
    return levels;
}

std::string runsCsv(const Report& r, const std::vector<Job>& jobs, const std::vector<JobOutput>& outputs) {
    const bool sides = r.plan.sides.size() > 1;
    std::string csv =
        std::string(sides ? "side," : "") + "player,mode,level,run,seed,epoch,exit,battles,won,stop\n";
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const Job& job = jobs[j];
        RunResult run;
        std::string why;
        // Parsed again from the raw output, so failed games get a row too, with their exit status
        // and "bad" for an unreadable journal.
        const bool ok = parseJournal(outputs[j].lines, run, why);
        int won = 0;
        for (const Battle& b : run.battles) won += b.won ? 1 : 0;
        if (sides) csv += r.plan.sides[static_cast<std::size_t>(job.side)].label + ",";
        csv += r.plan.profiles[static_cast<std::size_t>(job.profile)].name + "," +
               (job.campaign ? "campaign," : "fresh,") + (job.campaign ? "" : job.level.name()) + "," +
               std::to_string(job.run) + "," + std::to_string(job.seed) + "," + std::to_string(job.epoch) +
               "," + std::to_string(outputs[j].exitStatus) + "," +
               (ok ? std::to_string(run.battles.size()) : "bad") + "," + std::to_string(won) + "," +
               (run.stop.empty() ? "cut" : run.stop) + "\n";
    }
    return csv;
}

std::string purchasesCsv(const Report& r, const std::vector<Job>& jobs,
                         const std::vector<JobOutput>& outputs) {
    const bool sides = r.plan.sides.size() > 1;
    std::string csv;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        // A row for each question asked in a campaign, numbered from 1. The advice text goes in as
        // it is and has to supply the remaining columns of the header.
        for (std::size_t q = 0; q < outputs[j].advice.size(); ++q) {
            if (sides) csv += r.plan.sides[static_cast<std::size_t>(jobs[j].side)].label + ",";
            csv += r.plan.profiles[static_cast<std::size_t>(jobs[j].profile)].name + "," +
                   std::to_string(jobs[j].run) + "," + std::to_string(q + 1) + "," + outputs[j].advice[q] +
                   "\n";
        }
    }
    // No questions give an empty text rather than a lone header, so a caller can tell that there
    // is nothing to write.
    if (csv.empty()) return csv;
    return std::string(sides ? "side," : "") +
           "player,run,question,level,upgrades,weighed (wins/trials progress),bought\n" + csv;
}

}  // namespace balance
