/*
 * Writes a finished Report out as one Markdown text. markdown() builds the string and hands it to
 * the section writers in turn; they read the Report and append to `md`, so the order of the calls
 * is the order of the page. Figures are held by side, then by profile, then by persistence or
 * level index. Cells joins the figures of one side or two in a table cell, and the number helpers
 * decide what is written for NaN, infinite or empty data. markdownBodyStart finds where the
 * sections begin in the finished text.
 */
#include "ReportMarkdown.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "ReportText.h"

namespace balance {

namespace {

using namespace text;

// Looked up by world minus one, so the order must follow the world numbers 1 to 4.
constexpr const char* kKingdoms[4] = {"Nri", "Benin", "Sokoto", "Oyo"};
// Sets the order of the rows a player gets in the campaign tables. The figures are looked up by
// the enumerator's value and not by its place here.
constexpr Persistence kAllPersistences[kPersistences] = {Persistence::kFixed, Persistence::kChance,
                                                         Persistence::kNever};

// The return after the switch is for a value that is none of the enumerators; with no default
// case, a compiler can warn when one is added without a text.
std::string persistenceText(Persistence k, const PlayerSkill& skill) {
    switch (k) {
        case Persistence::kFixed: return "gives up after " + std::to_string(skill.patience);
        case Persistence::kChance: return "quits by chance";
        case Persistence::kNever: return "never gives up";
    }
    return "";
}

// One figure of each side, and what B changed, bold where it is larger than chance.
class Cells {
public:
    // Keeps a reference, so the Report has to outlive the Cells.
    explicit Cells(const Report& r) : r_(r) {}
    bool compared() const { return r_.sides.size() == 2; }

    // `figure(side)` writes a side's figure, `delta` the difference B - A ("" for none).
    std::string operator()(const std::function<std::string(const SideReport&)>& figure,
                           const std::string& delta = "", const Difference* diff = nullptr) const {
        // With a single side there is nothing to compare, and `delta` and `diff` are not looked
        // at.
        if (!compared()) return figure(r_.sides[0]);
        std::string out = figure(r_.sides[0]) + " → " + figure(r_.sides[1]);
        // Figures "12.0" and "10.5" with a delta of "-1.5 h" give "12.0 → 10.5, -1.5 h"; a marked
        // difference puts the delta in asterisks. An empty delta drops the comma as well.
        if (!delta.empty()) out += ", " + (diff && diff->marked ? "**" + delta + "**" : delta);
        return out;
    }

private:
    const Report& r_;
};

// `f` is a format for one double and may carry a unit, as in "%.1f h", so the unit disappears
// together with the number when there is none.
std::string signedNumber(const char* f, double v) {
    // A share of nothing is NaN and an unfinished median is infinite, and a difference with either
    // is no number to print. Cells then writes the two figures alone.
    if (std::isnan(v) || std::isinf(v)) return "";
    std::string s = format(f, v);
    // What rounds to nothing is written as no change: "+0.0", never "-0.0".
    if (s[0] == '-' && s.find_first_of("123456789") > s.find_first_not_of("-0.")) s.erase(0, 1);
    if (s[0] != '-') s = "+" + s;
    return s;
}

// NaN for an empty whole, where 0 would read as a true share of none; signedNumber writes it as
// nothing.
double shareOf(int part, int whole) {
    return whole > 0 ? static_cast<double>(part) / whole : NAN;
}

// Builds the command line that repeats the run. Profiles, runs and seed are written in any case,
// --stuck-after and --trials when they differ from a default Plan's. `plan.sides` must hold at
// least one side.
std::string command(const Plan& plan) {
    std::string profiles;
    for (const PlayerSkill& s : plan.profiles) profiles += (profiles.empty() ? "" : ",") + s.name;
    std::string c = "kobar-balance --profiles " + profiles + " --runs " + std::to_string(plan.runs) +
                    " --seed " + std::to_string(plan.seed);
    // The files as given and the --set changes of the last side (B when comparing), so that the line
    // run again makes the same games.
    const Side& last = plan.sides.back();
    // Files a.json and b.json give "--compare a.json b.json". When both sides use a.json and B has
    // --set changes, the name is written once and the changes follow; without changes it is
    // written twice.
    if (plan.sides.size() == 2)
        c += " --compare " + plan.sides[0].file +
             (last.file != plan.sides[0].file || last.sets.empty() ? " " + last.file : "");
    else if (!last.file.empty())
        c += " --tuning " + last.file;
    if (plan.stuckAfter != Plan{}.stuckAfter) c += " --stuck-after " + std::to_string(plan.stuckAfter);
    if (plan.trials != Plan{}.trials) c += " --trials " + std::to_string(plan.trials);
    // A plan with both fresh battles and campaigns names no mode; one that lacks either names the
    // other.
    if (!plan.fresh) c += " --mode campaign";
    if (!plan.campaign) c += " --mode fresh";
    for (const std::string& set : last.sets) c += " --set " + set;
    return c;
}

// The section's prose describes the rules of QuitModel and battlesBorne, so a change to either
// must be carried into this text by hand.
void players(std::string& md, const Report& r) {
    md += "## Players\n\n";
    md +=
        "A campaign is played from a fresh save at 1-1, level after level, until the last level is won or "
        "the player has lost one level " +
        std::to_string(r.plan.stuckAfter) +
        " times (twice its patience, if more). Each way of "
        "persisting follows the same games and stops where such a player would: **gives up after N** at "
        "the N-th loss at one level; **quits by chance** after each loss with a chance that grows with the "
        "losses at that level in a row, fitted to the fixed count (half of such players have quit by the "
        "N-th loss in a row, nine in ten by twice as many); **never gives up** plays on, and is *stuck* "
        "when still losing one level at the campaign's limit.\n\n";
    std::string twins;
    // A negative index counts as no twin. The note explains rows from a fresh save, so it is left
    // out when the plan has none.
    for (std::size_t p = 0; p < r.plan.profiles.size(); ++p)
        if (const int t = freshTwin(r.plan, static_cast<int>(p)); t >= 0 && r.plan.fresh)
            twins += std::string(twins.empty() ? "" : "; ") + r.plan.profiles[p].name + " fights as " +
                     r.plan.profiles[static_cast<std::size_t>(t)].name + ": its rows from a fresh save are " +
                     r.plan.profiles[static_cast<std::size_t>(t)].name + "'s";
    if (!twins.empty()) md += "Buying, patience and replays change no battle: " + twins + ".\n\n";
    md +=
        "| Player | How it plays | Quits by chance: after the first loss, then each further loss in a row "
        "|\n";
    md += "|---|---|---|\n";
    for (std::size_t p = 0; p < r.plan.profiles.size(); ++p) {
        // Worked for a model fitted to a patience of 1: half must stay after one loss, so `first`
        // is 0.5; a tenth after two, so 0.5 x (1 - 0.5 x growth) is 0.1 and `growth` is 1.6. The
        // row reads "50.0%, then x1.600", with 50% still playing after 1 loss and 10% after 2.
        const QuitModel& m = r.quitModels[p];
        md += "| " + r.plan.profiles[p].name + " | " + r.plan.profiles[p].describe() + " | " +
              format("%.1f%%", 100 * m.first) + ", then x" + format("%.3f", m.growth) +
              " (still playing after " + std::to_string(r.plan.profiles[p].patience) +
              " losses: " + format("%.0f%%", 100 * m.bearing(r.plan.profiles[p].patience)) + "; after " +
              std::to_string(2 * r.plan.profiles[p].patience) + ": " +
              format("%.0f%%", 100 * m.bearing(2 * r.plan.profiles[p].patience)) + ") |\n";
    }
    md += "\n";
}

// "11.3 h (10.9-11.8)": a median with its 95% interval.
std::string medianWithInterval(const std::vector<double>& v, const char* f, const char* unit) {
    // An empty sample has no median or interval, so the cell is a dash before either is asked for.
    if (v.empty()) return "-";
    const stats::Spread s = stats::spread(v);
    const stats::Interval i = stats::medianInterval(v);
    // Unfinished campaigns count as infinite hours, so they sort after the finished ones and are
    // put into words here.
    auto one = [&](double x) { return std::isinf(x) ? std::string("unfinished") : format(f, x); };
    // When the median itself is unfinished no unit is written after it. A lower bound of 11.8
    // gives "unfinished (11.8-unfinished)"; if even that bound is infinite the brackets would say
    // nothing new and are dropped.
    if (std::isinf(s.median))
        return std::isinf(i.low) ? one(s.median)
                                 : one(s.median) + " (" + one(i.low) + "-" + one(i.high) + ")";
    return one(s.median) + unit + " (" + one(i.low) + "-" + one(i.high) + ")";
}

// The figure outside the brackets is the difference of the two medians, and the brackets come from
// medianDifferenceInterval over the full samples. Medians of 12.0 and 10.5 with bounds of -2.4 and
// -0.3 give "-1.5 h (-2.4 to -0.3)".
std::string differenceWithInterval(const std::vector<double>& a, const std::vector<double>& b, const char* f,
                                   const char* unit) {
    if (a.empty() || b.empty()) return "-";
    const double ma = stats::spread(a).median, mb = stats::spread(b).median;
    if (std::isinf(ma) && std::isinf(mb)) return "-";  // unfinished on both sides: nothing to subtract
    const stats::Interval i = stats::medianDifferenceInterval(a, b);
    // signedNumber would return nothing for an infinite bound, so the bound is put into words
    // first, with its sign.
    auto one = [&](double x) {
        if (std::isinf(x)) return std::string(x > 0 ? "+unbounded" : "-unbounded");
        return signedNumber(f, x);
    };
    // With one median infinite the difference is no number, but the interval is still printed, so
    // a dash takes the place of the median's difference alone.
    const std::string median =
        std::isinf(ma) || std::isinf(mb) ? std::string("-") : signedNumber(f, mb - ma) + unit;
    return median + " (" + one(i.low) + " to " + one(i.high) + ")";
}

// Needs two sides: it reads sides[0] and sides[1] without a test, and is called from changes(),
// which markdown() runs for a compared report.
void headline(std::string& md, const Report& r) {
    md += "### The campaign, A → B\n\n";
    md +=
        "Shares with their 95% Wilson interval; medians with their 95% interval (from the order statistics); "
        "the difference of the medians B - A with its 95% interval (the bootstrap, 2000 resamples). An "
        "unfinished campaign counts as longer than any finished one.\n\n";
    md +=
        "| Player | Persists | Finished | Hours to finish | its difference | Levels won | its difference |\n";
    md += "|---|---|---|---|---|---|---|\n";
    for (std::size_t p = 0; p < r.plan.profiles.size(); ++p) {
        for (Persistence k : kAllPersistences) {
            const auto ki = static_cast<std::size_t>(k);
            const CampaignFigures& a = r.sides[0].campaigns[p][ki];
            const CampaignFigures& b = r.sides[1].campaigns[p][ki];
            // A side without campaign runs for this player has no share or median to show, so the
            // row is left out.
            if (a.runs == 0 || b.runs == 0) continue;
            // hoursToFinish and levelsWon are the full samples, which the intervals need; the
            // later tables print the summaries toFinish and levels.
            md += "| " + r.plan.profiles[p].name + " | " + persistenceText(k, r.plan.profiles[p]) + " | " +
                  shareWithInterval(a.finished, a.runs) + " → " + shareWithInterval(b.finished, b.runs) +
                  " | " + medianWithInterval(a.hoursToFinish, "%.1f", " h") + " → " +
                  medianWithInterval(b.hoursToFinish, "%.1f", " h") + " | " +
                  differenceWithInterval(a.hoursToFinish, b.hoursToFinish, "%.1f", " h") + " | " +
                  medianWithInterval(a.levelsWon, "%g", "") + " → " +
                  medianWithInterval(b.levelsWon, "%g", "") + " | " +
                  differenceWithInterval(a.levelsWon, b.levelsWon, "%g", "") + " |\n";
        }
    }
    md += "\n";
}

void changes(std::string& md, const Report& r) {
    const Differences& d = r.differences;
    md += "## What B changed\n\n";
    // The sizes of the two families are printed because the correction is made within each family
    // by itself, so a p-value is judged against the tests of its own kind.
    md += "A is `" + r.plan.sides[0].named + "`, B is `" + r.plan.sides[1].named +
          "`, played with the same seeds. Every figure below reads A → B, with the difference B - A; a "
          "difference is in **bold** where it is larger than chance: its two-sided p-value (Fisher's exact "
          "test for shares, the Mann-Whitney U test for the rest) passes the Benjamini-Hochberg procedure "
          "at a false-discovery rate of 5% within its family: the campaigns' figures (" +
          std::to_string(d.campaignTests) + " tests) and the levels' (" + std::to_string(d.levelTests) +
          " tests). A figure whose games A and B played alike, every one, is not tested.\n\n";
    // The medians come first and in full, marked or not; the list after them holds the marked
    // differences.
    headline(md, r);
    md += "### Larger than chance\n\n";
    md += std::to_string(d.marked) + (d.marked == 1 ? " difference is" : " differences are") +
          " larger than chance";
    md += d.marked ? ":\n\n" : ".\n\n";
    // `d.marked` is not counted here, so a newly tested figure needs its own line in these loops,
    // or the count above and the list will disagree.
    for (std::size_t p = 0; p < r.plan.profiles.size(); ++p) {
        const std::string& name = r.plan.profiles[p].name;
        for (Persistence k : kAllPersistences) {
            const auto ki = static_cast<std::size_t>(k);
            const CampaignDifferences& cd = d.campaigns[p][ki];
            const CampaignFigures& a = r.sides[0].campaigns[p][ki];
            const CampaignFigures& b = r.sides[1].campaigns[p][ki];
            const std::string who = "- " + name + ", " + persistenceText(k, r.plan.profiles[p]) + ": ";
            // The text in `what` is built for each call and thrown away unless the difference is
            // marked. A p of 0.00123 is written as 0.0012.
            auto line = [&](const Difference& diff, const std::string& what) {
                if (diff.marked) md += who + what + format(" (p = %.2g)", diff.p) + "\n";
            };
            line(cd.finished, "finished " + shareWithInterval(a.finished, a.runs) + " → " +
                                  shareWithInterval(b.finished, b.runs));
            line(cd.toFinish,
                 "hours to finish " + spread(a.toFinish, "%.1f") + " → " + spread(b.toFinish, "%.1f"));
            line(cd.levels, "levels won " + spread(a.levels, "%g") + " → " + spread(b.levels, "%g"));
            line(cd.battles, "battles " + spread(a.battleCount, "%g") + " → " + spread(b.battleCount, "%g"));
            line(cd.played, "hours played " + spread(a.played, "%.1f") + " → " + spread(b.played, "%.1f"));
        }
        for (const LevelId& l : allLevels()) {
            // Rows are found by the level's own index and not by its place in plan.levels, which
            // may name fewer levels.
            const auto li = static_cast<std::size_t>(l.index());
            const LevelDifferences& ld = d.levels[p][li];
            const LevelRow& a = r.sides[0].rows[p][li];
            const LevelRow& b = r.sides[1].rows[p][li];
            const std::string who = "- " + name + ", " + l.name() + ": ";
            if (ld.winRate.marked)
                md += who + "win rate " + shareWithInterval(a.wins, a.runs) + " → " +
                      shareWithInterval(b.wins, b.runs) + format(" (p = %.2g)", ld.winRate.p) + "\n";
            // A fight's length is held in seconds and goes through clock(); the campaign lines
            // above count in hours.
            if (ld.time.marked)
                md += who + "median time " + clock(a.time.median) + " → " + clock(b.time.median) +
                      format(" (p = %.2g)", ld.time.p) + "\n";
            if (ld.losses.marked)
                md += who + "lost before the win " + spread(a.losses, "%g") + " → " + spread(b.losses, "%g") +
                      format(" (p = %.2g)", ld.losses.p) + "\n";
        }
    }
    // Closes the list with a blank line; with nothing marked, the sentence above has already ended
    // its paragraph.
    if (d.marked) md += "\n";
}

// Writes two tables with the same rows, one of time and one of money. Both work for a lone side as
// well as for a comparison, since Cells and `delta` fall back to one figure.
void campaigns(std::string& md, const Report& r) {
    const Cells cell(r);
    md += "## The campaign in time\n\n";
    md +=
        "Hours are of play: the fights and the time between them (the end dialogs, the landing page, the "
        "armoury, the battle's opening), as the game's own frames count them with the player tapping "
        "through the menus. Figures are medians with their quartiles in brackets; *finished* is a share "
        "with its 95% interval. Hours to finish count an unfinished campaign as longer than any finished "
        "one.\n\n";
    md +=
        "| Player | Persists | Finished | Hours to finish | Levels won | Battles | Lost | Hours played | "
        "fighting | between | Stopped |\n|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (std::size_t p = 0; p < r.plan.profiles.size(); ++p) {
        for (Persistence k : kAllPersistences) {
            const auto ki = static_cast<std::size_t>(k);
            // Null without a comparison, and then Cells has no mark to look for.
            const CampaignDifferences* cd =
                r.differences.compared ? &r.differences.campaigns[p][ki] : nullptr;
            // Binds the row's player and persistence, so that the cells below differ in nothing
            // but the side and the figure.
            auto of = [&](const SideReport& s) -> const CampaignFigures& { return s.campaigns[p][ki]; };
            // The sides[1] lookup is reached in a comparison alone; with one side the difference
            // is empty and Cells ignores it.
            auto delta = [&](const std::function<double(const CampaignFigures&)>& f, const char* fmt) {
                return cell.compared() ? signedNumber(fmt, f(of(r.sides[1])) - f(of(r.sides[0]))) : "";
            };
            md += "| " + r.plan.profiles[p].name + " | " + persistenceText(k, r.plan.profiles[p]) + " | ";
            // The difference is in percentage points: 30 of 50 against 35 of 50 is 60 to 70,
            // written "+10 points". With no runs shareOf gives NaN and the difference is dropped.
            md += cell([&](const SideReport& s) { return shareWithInterval(of(s).finished, of(s).runs); },
                       delta([](const CampaignFigures& c) { return 100 * shareOf(c.finished, c.runs); },
                             "%.0f points"),
                       cd ? &cd->finished : nullptr) +
                  " | ";
            // If the median campaign is unfinished on one side or both, the subtraction gives an
            // infinity or NaN, and the cell shows the figures without a difference, marked or not.
            md += cell([&](const SideReport& s) { return spread(of(s).toFinish, "%.1f"); },
                       delta([](const CampaignFigures& c) { return c.toFinish.median; }, "%.1f h"),
                       cd ? &cd->toFinish : nullptr) +
                  " | ";
            md += cell([&](const SideReport& s) { return spread(of(s).levels, "%g"); },
                       delta([](const CampaignFigures& c) { return c.levels.median; }, "%g"),
                       cd ? &cd->levels : nullptr) +
                  " | ";
            md += cell([&](const SideReport& s) { return spread(of(s).battleCount, "%g"); },
                       delta([](const CampaignFigures& c) { return c.battleCount.median; }, "%g"),
                       cd ? &cd->battles : nullptr) +
                  " | ";
            // No delta is passed here or for fighting and between, so those cells show the figures
            // alone.
            md += cell([&](const SideReport& s) { return percent(of(s).lost.median); }) + " | ";
            md += cell([&](const SideReport& s) { return spread(of(s).played, "%.1f"); },
                       delta([](const CampaignFigures& c) { return c.played.median; }, "%.1f h"),
                       cd ? &cd->played : nullptr) +
                  " | ";
            md += cell([&](const SideReport& s) { return format("%.1f", of(s).fighting.median); }) + " | ";
            md += cell([&](const SideReport& s) { return format("%.1f", of(s).between.median); }) + " | ";
            // Counts of zero are skipped: 3 that gave up, none stuck and 1 cut give "3 gave up, 1
            // cut". With all three at zero the cell is a dash.
            md += cell([&](const SideReport& s) {
                const CampaignFigures& c = of(s);
                std::string t;
                auto add = [&](int n, const char* what) {
                    if (n) t += (t.empty() ? "" : ", ") + std::to_string(n) + " " + what;
                };
                add(c.gaveUp, "gave up");
                add(c.stuck, "stuck");
                add(c.cut, "cut");
                return t.empty() ? std::string("-") : t;
            });
            md += " |\n";
        }
    }
    md += "\n";

    md += "### Money and upgrades\n\n";
    md +=
        "Means over the runs, up to where each player stopped: coins and gold earned and spent in the "
        "armoury, and the upgrade steps held at the end. A player with buys=1 spends all it can after "
        "every battle in a fixed order (arrow, wall, fireball, ice, idol); one with buys=need buys only "
        "after a loss, and only what that loss asks for: of the things its purse pays the next level of, "
        "the one with which the level at hand is won most often (the furthest way through it among "
        "equals) when it is played " +
        std::to_string(r.plan.trials) +
        " times with each, through the same battles, and only if that does better than buying nothing; "
        "then it asks again.";
    // Without questions the counts would be noughts, so the paragraph ends with the rule.
    if (r.counts.questions > 0)
        md += " Here " + std::to_string(r.counts.questions) + " such questions were asked, " +
              std::to_string(r.counts.trialWays) + " ways of fighting a level weighed, in " +
              std::to_string(r.counts.trialBattles) + " trial battles" +
              (r.counts.failedTrials
                   ? " (" + std::to_string(r.counts.failedTrials) + " of them failed, counted as lost)"
                   : std::string()) +
              ".";
    md += "\n\n";
    md +=
        "| Player | Persists | Coins earned | Coins spent | Gold earned | Gold spent | Upgrades at the end "
        "|\n";
    md += "|---|---|---|---|---|---|---|\n";
    for (std::size_t p = 0; p < r.plan.profiles.size(); ++p) {
        for (Persistence k : kAllPersistences) {
            const auto ki = static_cast<std::size_t>(k);
            auto of = [&](const SideReport& s) -> const CampaignFigures& { return s.campaigns[p][ki]; };
            md += "| " + r.plan.profiles[p].name + " | " + persistenceText(k, r.plan.profiles[p]) + " | ";
            md += cell([&](const SideReport& s) { return format("%.0f", of(s).coinsEarned); }) + " | ";
            md += cell([&](const SideReport& s) { return format("%.0f", of(s).coinsSpent); }) + " | ";
            md += cell([&](const SideReport& s) { return format("%.0f", of(s).goldEarned); }) + " | ";
            md += cell([&](const SideReport& s) { return format("%.0f", of(s).goldSpent); }) + " | ";
            // Upgrades with a mean of 0 are left out, but the first is written even then, so the
            // cell is not blank: no arrow steps and 1.5 of ice give "arrow 0.0, ice 1.5".
            md += cell([&](const SideReport& s) {
                std::string ups;
                for (std::size_t u = 0; u < kUpgradeKinds; ++u)
                    if (of(s).finalUpgrades[u] > 0 || u == 0)
                        ups += std::string(ups.empty() ? "" : ", ") + kUpgradeNames[u] + " " +
                               format("%.1f", of(s).finalUpgrades[u]);
                return ups;
            });
            md += " |\n";
        }
    }
    md += "\n";
}

void breaches(std::string& md, const Report& r) {
    md += "## Where battles are lost\n\n";
    // With both campaigns and fresh battles in the plan the text speaks of the campaigns, so the
    // rows in `breaches` must be gathered from them in that case.
    md += std::string(r.plan.campaign ? "Along the campaigns of a player who never gives up"
                                      : "From fresh saves") +
          ", at each level where battles were lost: how many, the wave under way when the wall broke (the "
          "spawner's calls, every few seconds, counted from 1; median and quartiles), how often the boss "
          "was out, and the enemy types that took the wall's life in those battles, by their share of it" +
          (r.sides.size() == 2 ? "; A → B where they differ" : "") + ".\n\n";
    md +=
        "| Level | Player | Lost | Wave at the breach | Boss out | Who broke the wall "
        "|\n|---|---|---|---|---|---|\n";
    // A side's cell, or "A → B" where the two differ.
    auto cell = [&](const std::function<std::string(const SideReport&)>& f) {
        // The finished texts are compared and not the numbers, so two sides that differ by less
        // than the rounding show one figure.
        const std::string a = f(r.sides[0]);
        if (r.sides.size() < 2) return a;
        const std::string b = f(r.sides[1]);
        return a == b ? a : a + " → " + b;
    };
    bool any = false;
    for (const LevelId& l : allLevels()) {
        const auto li = static_cast<std::size_t>(l.index());
        for (std::size_t p = 0; p < r.plan.profiles.size(); ++p) {
            // One side with a loss is enough for a row; the other side's cells then have to cope
            // with no losses at all.
            bool lostHere = false;
            for (const SideReport& s : r.sides) lostHere = lostHere || s.breaches[p][li].lost > 0;
            if (!lostHere) continue;
            any = true;
            auto of = [&](const SideReport& s) -> const BreachRow& { return s.breaches[p][li]; };
            md +=
                "| " + l.name() + " | " + r.plan.profiles[p].name + " | " +
                cell([&](const SideReport& s) { return std::to_string(of(s).lost); }) + " | " +
                cell([&](const SideReport& s) { return spread(of(s).wave, "%g"); }) + " | " +
                cell([&](const SideReport& s) {
                    // shareOf would give NaN for a side that lost nothing here, so it gets a dash
                    // before percent sees it.
                    return of(s).lost ? percent(shareOf(of(s).bossOut, of(s).lost)) : std::string("-");
                }) +
                " | " + cell([&](const SideReport& s) {
                    // The loop stops at the first share that is too small, so `shares` has to come
                    // sorted with the largest first.
                    const BreachRow& b = of(s);
                    std::string who;
                    // The three that took most, leaving out those that took less than one part in a hundred.
                    for (std::size_t i = 0; i < b.shares.size() && i < 3 && b.shares[i].second >= 0.005; ++i)
                        who += std::string(i ? ", " : "") + enemyName(b.shares[i].first) + " " +
                               percent(b.shares[i].second);
                    return who.empty() ? std::string("-") : who;
                }) +
                " |\n";
        }
    }
    // A table head with no rows under it would leave the reader guessing, so one row says that
    // there was nothing to list.
    if (!any) md += "| - | nobody lost a battle | | | | |\n";
    md += "\n";
}

// A row depends on the fresh battles for its figures up to the power-ups and on the campaigns for
// the last one, so it is shown when either has something for it.
void levels(std::string& md, const Report& r) {
    const Cells cell(r);
    const Plan& plan = r.plan;
    // The win rates quoted here are from a fresh save, so a plan of campaigns alone has no such
    // list.
    if (plan.fresh) {
        md += "## Hardest levels\n\n";
        for (std::size_t side = 0; side < r.sides.size(); ++side) {
            for (std::size_t p = 0; p < plan.profiles.size(); ++p) {
                md += "- " + plan.profiles[p].name +
                      (r.sides.size() == 2 ? " (" + plan.sides[side].label + ")" : "") + ":";
                for (const LevelId& l : hardestLevels(r, static_cast<int>(side), static_cast<int>(p), 3)) {
                    const LevelRow& row = r.sides[side].rows[p][static_cast<std::size_t>(l.index())];
                    md += " " + l.name() + " (won " + shareWithInterval(row.wins, row.runs) + ", reached " +
                          format("%.0f%%", row.lostProgress) + ")";
                }
                md += "\n";
            }
        }
        md += "\n";
    }

    md += "## Levels\n\n";
    md +=
        "Win rate, times, wall, coins, gold and power-ups are from a fresh save at that level (a returning "
        "player with no upgrades and empty purses); the win rate has its 95% Wilson interval in brackets, "
        "the median time its quartiles. Time is the fight's length in game time, won or lost. Wall left is "
        "the mean over won battles; reached is how far the lost ones got (the share of the level's enemy "
        "weight killed by arrows; on a level with a boss that is half, the boss's lost life the other "
        "half). Coins, gold and power-ups are means per battle. *Lost before the win* is the median number "
        "of battles lost at the level before its first win along a campaign of a player who never gives "
        "up, over the campaigns that won it (how many did, of how many that reached it, in brackets).\n\n";
    // In a comparison, a row where A and B played alike says nothing: it is left out.
    auto alike = [&](const LevelId& id, std::size_t p) {
        // This comes first because the lines below read sides[1], which a report of one side does
        // not have.
        if (!cell.compared()) return false;
        const LevelRow& a = r.sides[0].rows[p][static_cast<std::size_t>(id.index())];
        const LevelRow& b = r.sides[1].rows[p][static_cast<std::size_t>(id.index())];
        // Exact comparison of the doubles works here, as the same battles give the same numbers to
        // the last bit. NaN is not equal to itself, so a mean of coins that is NaN on both sides
        // is matched by a test of its own.
        return a.runs == b.runs && a.wins == b.wins && a.unfinished == b.unfinished &&
               a.seconds == b.seconds && a.lossesBeforeWin == b.lossesBeforeWin &&
               a.campaignsReached == b.campaignsReached &&
               (a.coins == b.coins || (std::isnan(a.coins) && std::isnan(b.coins)));
    };
    int leftOut = 0;
    auto shown = [&](const LevelId& id, std::size_t p) {
        // `played` is about the plan's fresh battles and `reached` about campaigns, which can come
        // to levels that plan.levels does not name.
        const bool played = std::find(plan.levels.begin(), plan.levels.end(), id) != plan.levels.end();
        bool reached = false;
        for (const SideReport& s : r.sides)
            reached = reached || s.rows[p][static_cast<std::size_t>(id.index())].campaignsReached > 0;
        return ((plan.fresh && played) || reached) && !alike(id, p);
    };
    for (const LevelId& id : allLevels())
        for (std::size_t p = 0; p < plan.profiles.size(); ++p) {
            // Counted in a pass of its own, since the note stands above the tables. The count is
            // of level and player pairs, so one level with three players can add 3.
            const bool played = std::find(plan.levels.begin(), plan.levels.end(), id) != plan.levels.end();
            leftOut += played && plan.fresh && alike(id, p) ? 1 : 0;
        }
    if (leftOut > 0)
        md += std::to_string(leftOut) +
              " rows where A and B played alike, every battle the same, are left out.\n\n";
    for (int w = 1; w <= 4; ++w) {
        bool any = false;
        // Looks for a row before the heading is written, so a world without one gets neither a
        // heading nor an empty table.
        for (int l = 1; l <= 10; ++l)
            for (std::size_t p = 0; p < plan.profiles.size(); ++p) any = any || shown({w, l}, p);
        if (!any) continue;
        md += "### " + std::string(kKingdoms[w - 1]) + " (" + std::to_string(w) + "-1 to " +
              std::to_string(w) + "-10)\n\n";
        md +=
            "| Level | Player | Win rate | Median time | Wall left | Reached | Coins | Gold | Power-ups | "
            "Lost "
            "before the win |\n|---|---|---|---|---|---|---|---|---|---|\n";
        for (int l = 1; l <= 10; ++l) {
            const LevelId id{w, l};
            const auto li = static_cast<std::size_t>(id.index());
            for (std::size_t p = 0; p < plan.profiles.size(); ++p) {
                // The same test as the one before the heading; the two must agree, or a heading
                // could stand over no rows.
                if (!shown(id, p)) continue;
                const LevelDifferences* ld = r.differences.compared ? &r.differences.levels[p][li] : nullptr;
                auto of = [&](const SideReport& s) -> const LevelRow& { return s.rows[p][li]; };
                auto delta = [&](const std::function<double(const LevelRow&)>& f, const char* fmt) {
                    return cell.compared() ? signedNumber(fmt, f(of(r.sides[1])) - f(of(r.sides[0]))) : "";
                };
                md += "| " + id.name() + " | " + plan.profiles[p].name + " | ";
                md +=
                    cell(
                        [&](const SideReport& s) {
                            // Fights that did not finish are told next to the share: two of them
                            // add " (2 cut)" to the cell.
                            std::string t = shareWithInterval(of(s).wins, of(s).runs);
                            if (of(s).unfinished > 0) t += " (" + std::to_string(of(s).unfinished) + " cut)";
                            return t;
                        },
                        delta([](const LevelRow& x) { return 100 * shareOf(x.wins, x.runs); }, "%.0f points"),
                        ld ? &ld->winRate : nullptr) +
                    " | ";
                md += cell(
                          [&](const SideReport& s) {
                              const stats::Spread& t = of(s).time;
                              // No timed fight gives a dash, and a single one gives its time
                              // without quartiles, which would repeat the same value.
                              if (t.n == 0) return std::string("-");
                              return clock(t.median) +
                                     (t.n > 1 ? " (" + clock(t.q1) + "-" + clock(t.q3) + ")" : "");
                          },
                          delta([](const LevelRow& x) { return x.time.median; }, "%.0f s"),
                          ld ? &ld->time : nullptr) +
                      " | ";
                // From here to the power-ups no delta is passed, so a comparison shows the two
                // figures alone. Gold and power-ups keep a decimal, without which a small mean per
                // battle would round away.
                md += cell([&](const SideReport& s) { return format("%.0f%%", of(s).wallLeft); }) + " | ";
                md += cell([&](const SideReport& s) { return format("%.0f%%", of(s).lostProgress); }) + " | ";
                md += cell([&](const SideReport& s) { return format("%.0f", of(s).coins); }) + " | ";
                md += cell([&](const SideReport& s) { return format("%.1f", of(s).gold); }) + " | ";
                md += cell([&](const SideReport& s) { return format("%.1f", of(s).powerUps); }) + " | ";
                md += cell(
                    [&](const SideReport& s) {
                        const LevelRow& x = of(s);
                        // The order of the tests matters: without campaigns the counts say
                        // nothing, and without a win there is no median to write. With 20
                        // campaigns that reached the level and 18 that won it, a median of 3 reads
                        // "3 (18/20)"; when all 20 won it, "3".
                        if (!plan.campaign) return std::string("-");
                        if (x.campaignsReached == 0) return std::string("not reached");
                        if (x.campaignsWon == 0)
                            return "never won (0/" + std::to_string(x.campaignsReached) + ")";
                        std::string t = format("%g", x.losses.median);
                        if (x.campaignsWon < x.campaignsReached)
                            t += " (" + std::to_string(x.campaignsWon) + "/" +
                                 std::to_string(x.campaignsReached) + ")";
                        return t;
                    },
                    delta([](const LevelRow& x) { return x.losses.median; }, "%g"),
                    ld ? &ld->losses : nullptr);
                md += " |\n";
            }
        }
        md += "\n";
    }
}

void certainty(std::string& md, const Report& r) {
    const double h = r.plan.precision;
    const int runs = r.plan.runs;
    // A share varies most at one half, where p(1 - p) is 0.25. With 100 runs the root is 0.05, and
    // kZ95 times that, near 1.96 x 0.05, is printed as ±10 points.
    const double worst = stats::kZ95 * std::sqrt(0.25 / runs);
    md += "## How sure these figures are\n\n";
    md += "With " + std::to_string(runs) + " runs a win rate is known to about ±" +
          format("%.0f", 100 * worst) + " points at worst (its 95% interval at 50%). For ±" +
          format("%g", 100 * h) + " points (`--precision " + format("%g", 100 * h) + "`) a level needs " +
          std::to_string(stats::runsForShare(h)) + " runs at worst; at a win rate of 10% or 90%, " +
          std::to_string(stats::runsForShare(h, 0.1)) + ".";
    if (r.plan.campaign) {
        md += " For the hours a campaign takes to finish, known to ±" + format("%g", 100 * h) +
              "% of their median (from the spread seen here):\n\n";
        for (std::size_t p = 0; p < r.plan.profiles.size(); ++p) {
            // Reads sides[0] alone, so in a comparison the advice rests on the games of A.
            const CampaignFigures& c = r.sides[0].campaigns[p][static_cast<std::size_t>(Persistence::kNever)];
            md += "- " + r.plan.profiles[p].name + ", never gives up: ";
            // At one half or less the median may be an unfinished campaign, which is infinite: 10
            // of 20 stops here, 11 of 20 goes on. The test also catches a count of no runs and
            // keeps `finished - 0.5` above zero for the line further down.
            if (c.finished * 2 <= c.runs) {
                md += "too few finished to say\n";
                continue;
            }
            // The half-width asked for is in hours: a precision of 0.05 with a median of 12 h is
            // 0.6 h. A result of 0 is taken as no spread to reckon with.
            int need = stats::runsForMedian(c.toFinish, h * c.toFinish.median);
            // With some unfinished, the median is a finished campaign's only while the share that
            // finishes is known to be over one half: that may take more runs than the spread does.
            const double finished = shareOf(c.finished, c.runs);
            // With 15 of 20 finished the share is 0.75, so its interval may reach 0.25 to either
            // side before it touches one half. When all finished there is nothing to keep apart
            // and the need is 0.
            const int toStayFinished = finished < 1 ? stats::runsForShare(finished - 0.5, finished) : 0;
            // A `need` of 0 has to stay 0, because it selects the text "no spread seen" on the
            // next line.
            if (need) need = std::max(need, toStayFinished);
            md += need ? std::to_string(need) + " runs" : std::string("no spread seen");
            // Just over half finished still leaves the upper quartile infinite, so q3 is tested
            // and written as a word; the median and q1 are finite once the test above has passed.
            md += " (median " + format("%.1f", c.toFinish.median) + " h, quartiles " +
                  format("%.1f", c.toFinish.q1) + "-" +
                  (std::isfinite(c.toFinish.q3) ? format("%.1f", c.toFinish.q3) : std::string("unfinished"));
            // Names the share as the reason when it is what decided the number, a tie included.
            if (need && need == toStayFinished)
                md +=
                    "; as many for the share finished, " + percent(finished) + ", to be known over one half";
            md += ")\n";
        }
    }
    md += "\n";
}

}  // namespace

// Puts the title and how the run was made before the sections. Text added ahead of players() lands
// in the part that markdownBodyStart skips, so a new section has to start with a "## " heading on
// a new line and come after it.
std::string markdown(const Report& r) {
    const Plan& plan = r.plan;
    std::string md = "# Balance report\n\n";
    // The commit, the time taken and the cores describe the run and its machine, and can differ
    // between runs that play the same games.
    md += "Commit `" + r.meta.commit + "`, base seed " + std::to_string(plan.seed) + ", " +
          std::to_string(plan.runs) + " runs per level and player, " + std::to_string(r.runCount) +
          " headless games in " + format("%.0f", r.meta.seconds) + " s on a machine of " +
          std::to_string(r.meta.machineCores) + " cores, " + std::to_string(r.meta.cores) +
          " of them given to the run (" + std::to_string(r.meta.parallel) +
          " games at once). Each game's seed and clock are in `runs.csv`.\n";
    md += "Made with `" + command(plan) + "`.\n\n";

    // Stands above the first section so that it is seen before the figures which lack those games.
    if (r.failedRuns > 0)
        md += "**Games that failed: " + std::to_string(r.failedRuns) + "**; they are left out.\n\n";
    players(md, r);
    // `differences.compared` has to go with two sides, since changes() reads sides[1] at once.
    if (r.differences.compared) changes(md, r);
    if (plan.campaign) campaigns(md, r);
    // Runs for a plan of either kind; the text inside chooses its words by plan.campaign.
    breaches(md, r);
    levels(md, r);
    certainty(md, r);
    // A relative name: the picture has to lie beside the page to be shown.
    md += "![Win rate by level, the campaign in time and where battles are lost](report.png)\n";
    return md;
}

// Adding 1 skips the newline, so the body starts at the heading: in "# T\n\nx\n\n## A" the match
// is at 7 and the result 8. A "### " heading does not match. Without a section the size comes
// back, which leaves an empty body.
std::size_t markdownBodyStart(const std::string& md) {
    const std::size_t at = md.find("\n## ");
    return at == std::string::npos ? md.size() : at + 1;
}

}  // namespace balance
