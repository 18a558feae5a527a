#include "BalanceReport.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <numeric>

namespace balance {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFramesPerSecond = 60;
constexpr const char* kKingdoms[4] = {"Nri", "Benin", "Sokoto", "Oyo"};

bool readInt(const rapidjson::Value& o, const char* name, int& out) {
    auto it = o.FindMember(name);
    if (it == o.MemberEnd() || !it->value.IsInt()) return false;
    out = it->value.GetInt();
    return true;
}

double mean(const std::vector<double>& v) {
    if (v.empty()) return kNaN;
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

int upgradeSteps(int index) {
    return std::max(0, (index - 10) / 10);
}

std::string text(const char* format, double v) {
    if (std::isnan(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string clock(double seconds) {
    if (std::isnan(seconds)) return "-";
    const int s = static_cast<int>(std::lround(seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}

std::string percent(int part, int whole) {
    if (whole == 0) return "-";
    return text("%.0f%%", 100.0 * part / whole);
}

std::string tries(const LevelRow& r) {
    if (r.campaignsReached == 0) return "not reached";
    if (r.campaignsWon == 0) return "never (0/" + std::to_string(r.campaignsReached) + ")";
    std::string t = text("%g", r.medianTries);
    if (r.campaignsWon < r.campaignsReached)
        t += " (" + std::to_string(r.campaignsWon) + "/" + std::to_string(r.campaignsReached) + ")";
    return t;
}

// The spending between two battles of a campaign: what the purse lost while no battle was fought.
int spentBetween(int after, int nextBefore) {
    return std::max(0, after - nextBefore);
}

}  // namespace

bool parseJournal(const std::vector<std::string>& lines, RunResult& out, std::string& error) {
    out = RunResult{};
    for (const std::string& line : lines) {
        rapidjson::Document d;
        d.Parse<rapidjson::kParseIterativeFlag>(line.c_str(), line.size());
        if (d.HasParseError() || !d.IsObject()) {
            error = "not JSON: " + line;
            return false;
        }
        if (auto stop = d.FindMember("stop"); stop != d.MemberEnd() && stop->value.IsString()) {
            out.stop = stop->value.GetString();
            continue;
        }
        Battle b;
        auto won = d.FindMember("won");
        auto wall = d.FindMember("wall");
        auto progress = d.FindMember("progress");
        auto ups = d.FindMember("upgrades");
        bool ok = won != d.MemberEnd() && won->value.IsBool() && wall != d.MemberEnd() &&
                  wall->value.IsNumber() && ups != d.MemberEnd() && ups->value.IsObject();
        ok = ok && readInt(d, "world", b.level.world) && readInt(d, "level", b.level.level) &&
             readInt(d, "frames", b.frames) && readInt(d, "coinsBefore", b.coinsBefore) &&
             readInt(d, "coinsAfter", b.coinsAfter) && readInt(d, "goldBefore", b.goldBefore) &&
             readInt(d, "goldAfter", b.goldAfter) && readInt(d, "powerUps", b.powerUps) &&
             readInt(d, "shots", b.shots);
        for (std::size_t i = 0; ok && i < b.upgrades.size(); ++i)
            ok = readInt(ups->value, kUpgradeNames[i], b.upgrades[i]);
        if (!ok || b.level.world < 1 || b.level.world > 4 || b.level.level < 1 || b.level.level > 10) {
            error = "not a battle line: " + line;
            return false;
        }
        b.won = won->value.GetBool();
        b.wall = wall->value.GetDouble();
        b.progress = progress->value.GetDouble();
        out.battles.push_back(b);
    }
    return true;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return kNaN;
    std::sort(v.begin(), v.end());
    const double at = p * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(at));
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

Report buildReport(const Plan& plan, const std::vector<Job>& jobs, const std::vector<JobOutput>& outputs,
                   const ReportMeta& meta) {
    Report r;
    r.meta = meta;
    r.plan = plan;
    r.runCount = jobs.size();
    const std::size_t profiles = plan.profiles.size();
    r.rows.resize(profiles);
    r.campaigns.resize(profiles);

    struct FreshValues {
        std::vector<double> seconds, wallWon, lostProgress, coins, gold, powerUps;
    };
    std::vector<std::array<FreshValues, 40>> fresh(profiles);
    std::vector<std::array<std::vector<double>, 40>> campaignTries(profiles);
    struct Along {
        std::vector<double> coinsEarned, coinsSpent, goldEarned, goldSpent;
        std::array<std::vector<double>, 6> upgrades;
    };
    std::vector<std::vector<Along>> along(profiles, std::vector<Along>(41));
    std::vector<std::vector<double>> levelsWon(profiles), battles(profiles);
    std::vector<std::vector<double>> totalCoinsEarned(profiles), totalCoinsSpent(profiles),
        totalGoldEarned(profiles), totalGoldSpent(profiles);
    std::vector<std::array<std::vector<double>, 6>> finalUpgrades(profiles);

    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const Job& job = jobs[j];
        const auto p = static_cast<std::size_t>(job.profile);
        RunResult run;
        std::string why;
        if (outputs[j].exitStatus != 0 || !parseJournal(outputs[j].lines, run, why)) {
            ++r.failedRuns;
            continue;
        }
        if (!job.campaign) {
            LevelRow& row = r.rows[p][static_cast<std::size_t>(job.level.index())];
            FreshValues& v = fresh[p][static_cast<std::size_t>(job.level.index())];
            ++row.runs;
            if (run.battles.empty()) {
                ++row.unfinished;
                continue;
            }
            const Battle& b = run.battles.front();
            row.wins += b.won ? 1 : 0;
            v.seconds.push_back(b.frames / kFramesPerSecond);
            if (b.won)
                v.wallWon.push_back(b.wall);
            else
                v.lostProgress.push_back(b.progress);
            v.coins.push_back(b.coinsAfter - b.coinsBefore);
            v.gold.push_back(b.goldAfter - b.goldBefore);
            v.powerUps.push_back(b.powerUps);
            continue;
        }

        CampaignSummary& c = r.campaigns[p];
        ++c.runs;
        if (run.stop == "campaign completed")
            ++c.completed;
        else if (run.stop == "gave up")
            ++c.gaveUp;
        else
            ++c.cut;
        std::map<int, int> triesAt;
        std::map<int, bool> wonAt;
        double coinsEarned = 0, coinsSpent = 0, goldEarned = 0, goldSpent = 0;
        int won = 0;
        for (std::size_t i = 0; i < run.battles.size(); ++i) {
            const Battle& b = run.battles[i];
            if (i > 0) {
                coinsSpent += spentBetween(run.battles[i - 1].coinsAfter, b.coinsBefore);
                goldSpent += spentBetween(run.battles[i - 1].goldAfter, b.goldBefore);
            }
            coinsEarned += b.coinsAfter - b.coinsBefore;
            goldEarned += b.goldAfter - b.goldBefore;
            const int at = b.level.index();
            if (wonAt[at]) continue;  // a campaign that started over: only the first pass counts
            ++triesAt[at];
            if (!b.won) continue;
            wonAt[at] = true;
            campaignTries[p][static_cast<std::size_t>(at)].push_back(triesAt[at]);
            ++won;
            Along& a = along[p][static_cast<std::size_t>(won)];
            a.coinsEarned.push_back(coinsEarned);
            a.coinsSpent.push_back(coinsSpent);
            a.goldEarned.push_back(goldEarned);
            a.goldSpent.push_back(goldSpent);
            for (std::size_t u = 0; u < 6; ++u) a.upgrades[u].push_back(upgradeSteps(b.upgrades[u]));
        }
        Along& start = along[p][0];
        for (auto* v : {&start.coinsEarned, &start.coinsSpent, &start.goldEarned, &start.goldSpent})
            v->push_back(0);
        for (auto& u : start.upgrades) u.push_back(0);
        for (const auto& entry : triesAt) ++r.rows[p][static_cast<std::size_t>(entry.first)].campaignsReached;
        levelsWon[p].push_back(won);
        battles[p].push_back(static_cast<double>(run.battles.size()));
        totalCoinsEarned[p].push_back(coinsEarned);
        totalCoinsSpent[p].push_back(coinsSpent);
        totalGoldEarned[p].push_back(goldEarned);
        totalGoldSpent[p].push_back(goldSpent);
        for (std::size_t u = 0; u < 6; ++u)
            finalUpgrades[p][u].push_back(run.battles.empty() ? 0
                                                              : upgradeSteps(run.battles.back().upgrades[u]));
    }

    for (std::size_t p = 0; p < profiles; ++p) {
        CampaignSummary& c = r.campaigns[p];
        for (std::size_t l = 0; l < 40; ++l) {
            LevelRow& row = r.rows[p][l];
            const FreshValues& v = fresh[p][l];
            row.medianSeconds = percentile(v.seconds, 0.5);
            row.p90Seconds = percentile(v.seconds, 0.9);
            row.wallLeft = mean(v.wallWon);
            row.lostProgress = mean(v.lostProgress);
            row.coins = mean(v.coins);
            row.gold = mean(v.gold);
            row.powerUps = mean(v.powerUps);
            row.campaignsWon = static_cast<int>(campaignTries[p][l].size());
            row.medianTries = percentile(campaignTries[p][l], 0.5);
        }
        c.medianLevelsWon = percentile(levelsWon[p], 0.5);
        c.medianBattles = percentile(battles[p], 0.5);
        c.coinsEarned = mean(totalCoinsEarned[p]);
        c.coinsSpent = mean(totalCoinsSpent[p]);
        c.goldEarned = mean(totalGoldEarned[p]);
        c.goldSpent = mean(totalGoldSpent[p]);
        for (std::size_t u = 0; u < 6; ++u) c.finalUpgrades[u] = mean(finalUpgrades[p][u]);
        for (std::size_t k = 0; k <= 40; ++k) {
            const Along& a = along[p][k];
            if (a.coinsEarned.empty()) break;
            CampaignPoint point;
            point.runs = static_cast<int>(a.coinsEarned.size());
            point.coinsEarned = mean(a.coinsEarned);
            point.coinsSpent = mean(a.coinsSpent);
            point.goldEarned = mean(a.goldEarned);
            point.goldSpent = mean(a.goldSpent);
            for (std::size_t u = 0; u < 6; ++u) point.upgrades[u] = mean(a.upgrades[u]);
            c.along.push_back(point);
        }
    }
    return r;
}

std::vector<LevelId> hardestLevels(const Report& report, int profile, int count) {
    const auto& rows = report.rows[static_cast<std::size_t>(profile)];
    std::vector<LevelId> levels;
    for (const LevelId& l : report.plan.levels) levels.push_back(l);
    auto winRate = [&](const LevelRow& r) { return r.runs ? static_cast<double>(r.wins) / r.runs : 1.0; };
    // A level the campaigns fought and never won weighs as more tries than any that was won.
    auto triesOf = [&](const LevelRow& r) {
        if (r.campaignsReached == 0) return 0.0;
        return r.campaignsWon == 0 ? 1e9 : r.medianTries + 1e6 * (r.campaignsReached - r.campaignsWon);
    };
    auto wallOf = [&](const LevelRow& r) { return std::isnan(r.wallLeft) ? -1.0 : r.wallLeft; };
    auto reachOf = [&](const LevelRow& r) { return std::isnan(r.lostProgress) ? 101.0 : r.lostProgress; };
    std::stable_sort(levels.begin(), levels.end(), [&](const LevelId& a, const LevelId& b) {
        const LevelRow& ra = rows[static_cast<std::size_t>(a.index())];
        const LevelRow& rb = rows[static_cast<std::size_t>(b.index())];
        if (winRate(ra) != winRate(rb)) return winRate(ra) < winRate(rb);
        if (reachOf(ra) != reachOf(rb)) return reachOf(ra) < reachOf(rb);
        if (triesOf(ra) != triesOf(rb)) return triesOf(ra) > triesOf(rb);
        return wallOf(ra) < wallOf(rb);
    });
    if (static_cast<int>(levels.size()) > count) levels.resize(static_cast<std::size_t>(count));
    return levels;
}

std::string markdown(const Report& r) {
    const Plan& plan = r.plan;
    std::string md = "# Balance report\n\n";
    std::string profiles;
    for (const PlayerSkill& s : plan.profiles) profiles += (profiles.empty() ? "" : ",") + s.name;
    md += "Commit `" + r.meta.commit + "`, base seed " + std::to_string(plan.seed) + ", " +
          std::to_string(plan.runs) + " runs per level and player, " + std::to_string(r.runCount) +
          " headless games on a machine of " + std::to_string(r.meta.machineCores) + " cores, " +
          std::to_string(r.meta.cores) + " of them given to the run (" + std::to_string(r.meta.parallel) +
          " games at once). Each game's seed and clock are in `runs.csv`.\n";
    md += "Made with `kobar-balance --profiles " + profiles + " --runs " + std::to_string(plan.runs) +
          " --seed " + std::to_string(plan.seed) + (plan.tuning.empty() ? "" : " --tuning " + plan.tuning) +
          "`" +
          (plan.fresh && plan.campaign ? ""
           : plan.fresh                ? " --mode fresh"
                                       : " --mode campaign") +
          ".\n\n";
    if (r.failedRuns > 0)
        md += "**Games that failed: " + std::to_string(r.failedRuns) + "**; they are left out.\n\n";

    md += "## Players\n\n| Player | How it plays |\n|---|---|\n";
    for (const PlayerSkill& s : plan.profiles) md += "| " + s.name + " | " + s.describe() + " |\n";
    md += "\n";

    if (plan.fresh) {
        md += "## Hardest levels\n\n";
        for (std::size_t p = 0; p < plan.profiles.size(); ++p) {
            md += "- " + plan.profiles[p].name + ":";
            for (const LevelId& l : hardestLevels(r, static_cast<int>(p), 3)) {
                const LevelRow& row = r.rows[p][static_cast<std::size_t>(l.index())];
                md += " " + l.name() + " (won " + percent(row.wins, row.runs) + ", reached " +
                      text("%.0f%%", row.lostProgress) + ")";
            }
            md += "\n";
        }
        md += "\n";
    }

    md += "## Levels\n\n";
    md +=
        "Win rate, times, wall, coins, gold and power-ups are from a fresh save at that level (a returning "
        "player with no upgrades and empty purses). Time is the fight's length in game time, won or lost. "
        "Wall left is the mean over won battles; reached is how far the lost ones got (the share of the "
        "level's enemy weight killed by arrows; on a level with a boss that is half, the boss's lost life "
        "the "
        "other half). Coins, gold and power-ups are means per battle. Tries are "
        "the median number of battles at the level before its first win along a campaign, over the "
        "campaigns that won it (how many did, of how many, in brackets).\n\n";
    // A row for every level played from a fresh save or reached along a campaign.
    auto shown = [&](const LevelId& id, std::size_t p) {
        const bool played = std::find(plan.levels.begin(), plan.levels.end(), id) != plan.levels.end();
        return (plan.fresh && played) || r.rows[p][static_cast<std::size_t>(id.index())].campaignsReached > 0;
    };
    for (int w = 1; w <= 4; ++w) {
        bool any = false;
        for (int l = 1; l <= 10; ++l)
            for (std::size_t p = 0; p < plan.profiles.size(); ++p) any = any || shown({w, l}, p);
        if (!any) continue;
        md += "### " + std::string(kKingdoms[w - 1]) + " (" + std::to_string(w) + "-1 to " +
              std::to_string(w) + "-10)\n\n";
        md +=
            "| Level | Player | Win rate | Median time | 90% time | Wall left | Reached | Coins | Gold | "
            "Power-ups | Tries |\n|---|---|---|---|---|---|---|---|---|---|---|\n";
        for (int l = 1; l <= 10; ++l) {
            const LevelId id{w, l};
            for (std::size_t p = 0; p < plan.profiles.size(); ++p) {
                const LevelRow& row = r.rows[p][static_cast<std::size_t>(id.index())];
                if (!shown(id, p)) continue;
                std::string winRate = percent(row.wins, row.runs);
                if (row.unfinished > 0) winRate += " (" + std::to_string(row.unfinished) + " cut)";
                md += "| " + id.name() + " | " + plan.profiles[p].name + " | " + winRate + " | " +
                      clock(row.medianSeconds) + " | " + clock(row.p90Seconds) + " | " +
                      text("%.0f%%", row.wallLeft) + " | " + text("%.0f%%", row.lostProgress) + " | " +
                      text("%.0f", row.coins) + " | " + text("%.1f", row.gold) + " | " +
                      text("%.1f", row.powerUps) + " | " + (plan.campaign ? tries(row) : std::string("-")) +
                      " |\n";
            }
        }
        md += "\n";
    }

    if (plan.campaign) {
        md += "## Campaigns\n\n";
        md +=
            "Each campaign starts from a fresh save at 1-1 and plays on from level to level; between battles "
            "a player who buys upgrades spends everything it can in the armoury, most useful first "
            "(arrow, wall, fireball, ice, idol), and one who loses a level as often as its patience allows "
            "gives up. Sums are means over the runs; upgrades are the steps bought of each thing by the "
            "last battle.\n\n";
        md +=
            "| Player | Runs | Completed | Gave up | Cut | Levels won | Battles | Coins earned | Coins spent "
            "| "
            "Gold earned | Gold spent | Upgrades at the end "
            "|\n|---|---|---|---|---|---|---|---|---|---|---|---|\n";
        for (std::size_t p = 0; p < plan.profiles.size(); ++p) {
            const CampaignSummary& c = r.campaigns[p];
            std::string ups;
            for (std::size_t u = 0; u < 6; ++u)
                ups += std::string(u ? ", " : "") + kUpgradeNames[u] + " " + text("%.1f", c.finalUpgrades[u]);
            md += "| " + plan.profiles[p].name + " | " + std::to_string(c.runs) + " | " +
                  std::to_string(c.completed) + " | " + std::to_string(c.gaveUp) + " | " +
                  std::to_string(c.cut) + " | " + text("%g", c.medianLevelsWon) + " | " +
                  text("%g", c.medianBattles) + " | " + text("%.0f", c.coinsEarned) + " | " +
                  text("%.0f", c.coinsSpent) + " | " + text("%.0f", c.goldEarned) + " | " +
                  text("%.0f", c.goldSpent) + " | " + ups + " |\n";
        }
        md += "\n";
    }
    md += "![Win rate by level and the economy along a campaign](report.png)\n";
    return md;
}

std::string runsCsv(const Report& r, const std::vector<Job>& jobs, const std::vector<JobOutput>& outputs) {
    std::string csv = "player,mode,level,run,seed,epoch,exit,battles,won,stop\n";
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const Job& job = jobs[j];
        RunResult run;
        std::string why;
        const bool ok = parseJournal(outputs[j].lines, run, why);
        int won = 0;
        for (const Battle& b : run.battles) won += b.won ? 1 : 0;
        csv += r.plan.profiles[static_cast<std::size_t>(job.profile)].name + "," +
               (job.campaign ? "campaign," : "fresh,") + (job.campaign ? "" : job.level.name()) + "," +
               std::to_string(job.run) + "," + std::to_string(job.seed) + "," + std::to_string(job.epoch) +
               "," + std::to_string(outputs[j].exitStatus) + "," +
               (ok ? std::to_string(run.battles.size()) : "bad") + "," + std::to_string(won) + "," +
               (run.stop.empty() ? "cut" : run.stop) + "\n";
    }
    return csv;
}

}  // namespace balance
