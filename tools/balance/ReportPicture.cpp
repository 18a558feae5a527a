/*
 * Draws a balance report as one tall picture: a header, then a row of charts for each player
 * profile in the plan. drawReportPicture makes the canvas, works out where each row lies and hands
 * every chart function the report, the profile's index and a Box to fill; the charts share nothing
 * but the canvas. Inside a Box a value is divided by the top of its axis and scaled by the box's
 * size, with y growing upwards. A report with two sides becomes a comparison, A and B told apart
 * by colour and marked from the report's differences. The path is used only by the save at the
 * end.
 */
#include "ReportPicture.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "PlotCanvas.h"
#include "ReportText.h"

namespace balance {

using engine::Color3B;
using engine::Color4B;
using engine::Vec2;

namespace {

// Sizes in canvas units. The boxes handed out in drawReportPicture are literal positions fitted to
// this width and row height, so a change here needs a change there.
constexpr int kWidth = 2400;
constexpr int kHeaderHeight = 170;
constexpr int kRowHeight = 600;
const Color3B kBackground{28, 30, 36};
const Color3B kInk{235, 235, 235};
const Color3B kFaint{150, 152, 160};
const Color4B kGrid{70, 73, 82, 255};
const Color4B kBand{40, 43, 51, 255};
// Told apart by most eyes, colour-blind ones too: A, B, and the one colour of a single run.
const Color3B kSideColours[2] = {{86, 180, 233}, {230, 159, 0}};
// The enemies that broke the wall: warriors, big guys, masquerades.
const Color3B kClassColours[3] = {{150, 152, 160}, {213, 94, 0}, {204, 121, 167}};
constexpr const char* kClassNames[3] = {"warriors", "big guys", "masquerades"};
// One name for each block of ten levels, in level order.
constexpr const char* kKingdoms[4] = {"Nri", "Benin", "Sokoto", "Oyo"};

// x and y are the lower left corner. Titles go above y + h, and axis labels below y or left of x,
// so a box needs free room around it.
struct Box {
    float x, y, w, h;
};

// alpha must lie in 0..255: the cast would wrap 256 round to 0, which is invisible.
Color4B faded(Color3B c, int alpha) {
    return Color4B{c, static_cast<std::uint8_t>(alpha)};
}

// A round step for an axis that shows about `ticks` steps up to `top`.
double niceStep(double top, int ticks) {
    // The floor on top keeps log10 away from zero. With top 37 and 4 ticks, raw is 9.25 and power
    // 1, so the first factor that covers it is 10 and the step is 10.
    const double raw = std::max(top, 1e-9) / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * power) return m * power;
    // By the choice of power, raw is below 10 * power, so the loop normally returns first; this
    // covers a rounding slip.
    return 10 * power;
}

std::string number(double v) {
    char buf[32];
    // Long labels would run into their neighbours, so 25000 becomes "25k", while 2500 is written
    // in full.
    if (v >= 10000)
        std::snprintf(buf, sizeof buf, "%.0fk", v / 1000);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A value axis 0..top along y, with grid lines and labels; the top rounded up to a step.
struct Axis {
    double top = 1;
    double step = 1;
    static Axis upTo(double most, int ticks = 4) {
        Axis a;
        // Zero or negative input still gives a tiny positive step, which the division below and
        // the grid loops rely on.
        a.step = niceStep(std::max(most, 1e-9), ticks);
        // The small subtraction keeps an exact multiple from gaining a step through rounding: 40
        // with step 10 stays at 40, while 37 goes up to 40. The top is at least one step, so
        // dividing by it is sound even when most is 0.
        a.top = std::max(a.step, std::ceil(most / a.step - 1e-9) * a.step);
        return a;
    }
};

// Needs a step above zero, or the loop would not end. The unit is added to each label as it
// stands, such as "%" or nothing.
void yGrid(PlotCanvas& c, const Box& b, const Axis& a, const std::string& unit) {
    // The slack lets the line at the top be drawn even when repeated adding of a fractional step
    // ends a hair above it.
    for (double v = 0; v <= a.top + 1e-9; v += a.step) {
        const float y = b.y + static_cast<float>(v / a.top) * b.h;
        c.line({b.x, y}, {b.x + b.w, y}, 1, kGrid);
        c.text(number(v) + unit, b.x - 8, y, 17, kFaint, {1, 0.5f});
    }
}

// The same walk as yGrid along the other axis, but the label is written once, under the right end,
// instead of after each number.
void xGrid(PlotCanvas& c, const Box& b, const Axis& a, const std::string& label) {
    for (double v = 0; v <= a.top + 1e-9; v += a.step) {
        const float x = b.x + static_cast<float>(v / a.top) * b.w;
        c.line({x, b.y}, {x, b.y + b.h}, 1, kGrid);
        c.text(number(v), x, b.y - 16, 16, kFaint, {0.5f, 0.5f});
    }
    c.text(label, b.x + b.w, b.y - 38, 16, kFaint, {1, 0.5f});
}

int sides(const Report& r) {
    return static_cast<int>(r.sides.size());
}

// The remainder keeps the index inside the two-entry table; a single run is side 0.
Color3B sideColour(int side) {
    return kSideColours[side % 2];
}

// Win rate by level from a fresh save, with the 95% interval of each point; in a comparison A and
// B stand side by side at each level, a marked difference flagged above the level.
void winRates(PlotCanvas& c, const Report& r, std::size_t p, const Box& b) {
    c.text("Win rate by level from a fresh save, with its 95% interval", b.x, b.y + b.h + 36, 20, kInk);
    // Every level has a column, whether the plan plays it or not, so a level stands at the same x
    // in every report and above its cell in breachStrip.
    const float dx = b.w / kLevels;
    for (int w = 0; w < 4; ++w) {
        // Bands go down before the grid and the points, which would otherwise be covered.
        if (w % 2 == 0) c.rect(b.x + dx * 10 * w, b.y, dx * 10, b.h, kBand);
        c.text(kKingdoms[w], b.x + dx * (10 * w + 5), b.y + b.h + 12, 16, kFaint, {0.5f, 0.5f});
    }
    yGrid(c, b, Axis{100, 25}, "%");
    // Only four levels in each ten are labelled, to leave room. Index 23 is level 4 of the third
    // kingdom and reads "3-4".
    for (int i = 0; i < kLevels; ++i) {
        const int level = i % 10 + 1;
        if (level == 1 || level == 4 || level == 7 || level == 10)
            c.text(std::to_string(i / 10 + 1) + "-" + std::to_string(level), b.x + dx * (i + 0.5f), b.y - 14,
                   15, kFaint, {0.5f, 0.5f});
    }
    const int n = sides(r);
    for (int s = 0; s < n; ++s) {
        const Color3B col = sideColour(s);
        // In a comparison A moves left and B right of the column's middle, so their interval bars
        // do not cover each other.
        const float offset = n == 2 ? (s == 0 ? -0.18f : 0.18f) * dx : 0;
        Vec2 last{};
        bool haveLast = false;
        for (const LevelId& l : r.plan.levels) {
            const LevelRow& row =
                r.sides[static_cast<std::size_t>(s)].rows[p][static_cast<std::size_t>(l.index())];
            // No runs means no rate: skipping avoids a division by zero, and forgetting the last
            // point leaves a gap in the line rather than a bridge across it.
            if (row.runs == 0) {
                haveLast = false;
                continue;
            }
            const float x = b.x + dx * (static_cast<float>(l.index()) + 0.5f) + offset;
            // The interval's ends are shares from 0 to 1, so they scale by the box height just as
            // wins / runs does.
            const stats::Interval i = stats::wilson(row.wins, row.runs);
            const Vec2 at{x, b.y + b.h * static_cast<float>(row.wins) / static_cast<float>(row.runs)};
            c.line({x, b.y + b.h * static_cast<float>(i.low)}, {x, b.y + b.h * static_cast<float>(i.high)}, 3,
                   faded(col, 170));
            // Points of one side at neighbouring levels are one dx apart, so this joins neighbours
            // only. If the plan leaves out a level, the next point is two dx away and stays
            // unjoined.
            if (haveLast && at.x - last.x < dx * 1.5f) c.line(last, at, 1.5f, faded(col, 110));
            c.rect(at.x - 4, at.y - 4, 8, 8, faded(col, 255));
            last = at;
            haveLast = true;
        }
    }
    // Differences are read only when a comparison was made. The flag sits at the column's middle,
    // without a side's offset, since it speaks of both.
    if (r.differences.compared)
        for (const LevelId& l : r.plan.levels)
            if (r.differences.levels[p][static_cast<std::size_t>(l.index())].winRate.marked)
                c.text("!", b.x + dx * (static_cast<float>(l.index()) + 0.5f), b.y + b.h + 8, 20, kInk,
                       {0.5f, 0.5f});
}

// Where the battles were lost, one cell a level: the wall's life taken by each kind of enemy, as a
// stacked bar, and how many battles were lost there.
void breachStrip(PlotCanvas& c, const Report& r, std::size_t p, const Box& b) {
    c.text("Where battles are lost: who broke the wall (share of its life taken); battles lost above", b.x,
           b.y + b.h + 44, 17, kFaint);
    const float dx = b.w / kLevels;
    const int n = sides(r);
    for (int s = 0; s < n; ++s) {
        // Within a column, two cells cover 0.07 to 0.49 and 0.51 to 0.93 of its width; a lone cell
        // covers 0.15 to 0.85.
        const float cellW = n == 2 ? dx * 0.42f : dx * 0.7f;
        const float x0 = n == 2 ? (s == 0 ? dx * 0.07f : dx * 0.51f) : dx * 0.15f;
        for (int i = 0; i < kLevels; ++i) {
            const BreachRow& row =
                r.sides[static_cast<std::size_t>(s)].breaches[p][static_cast<std::size_t>(i)];
            const float x = b.x + dx * static_cast<float>(i) + x0;
            // The empty cell is drawn before the test for losses, so a level with none still shows
            // its place in the strip.
            c.rect(x, b.y, cellW, b.h, Color4B{40, 43, 51, 255});
            if (row.lost == 0) continue;
            std::array<double, 3> byClass{};
            // Enemy types fall into three classes by number: below 13, 13 to 16, and 17 up. Type
            // 15 adds its share to class 1. The class numbers must match the order of
            // kClassColours and kClassNames.
            for (const auto& [type, share] : row.shares)
                byClass[type >= 17 ? 2 : type >= 13 ? 1 : 0] += share;
            // Stacks from the bottom up. In a box 90 high, shares of 0.5, 0.3 and 0.2 give pieces
            // of 45, 27 and 18, which fill the cell.
            float y = b.y;
            for (std::size_t k = 0; k < 3; ++k) {
                const float h = b.h * static_cast<float>(byClass[k]);
                if (h > 0) c.rect(x, y, cellW, h, faded(kClassColours[k], 255));
                y += h;
            }
            // Shortened to fit the narrow column: 1234 lost battles read "1.2k".
            std::string lost =
                row.lost >= 1000 ? text::format("%.1fk", row.lost / 1000.0) : std::to_string(row.lost);
            // The mark goes on B's count alone. Testing s first means a single run never looks
            // into the differences here.
            if (s == 1 && r.differences.levels[p][static_cast<std::size_t>(i)].losses.marked) lost += "!";
            // In a comparison A's count stands over B's, each over the whole level.
            const float labelY = b.y + b.h + (n == 2 && s == 0 ? 27.0f : 12.0f);
            c.text(lost, b.x + dx * (static_cast<float>(i) + 0.5f), labelY, 14, n == 2 ? sideColour(s) : kInk,
                   {0.5f, 0.5f});
        }
    }
    // The legend is laid out from the right edge leftwards, because each name's width must be
    // known before its start is. Counting k down makes it read in class order from left to right.
    float x = b.x + b.w;
    for (int k = 2; k >= 0; --k) {
        x -= c.textWidth(kClassNames[k], 16) + 10;
        c.text(kClassNames[k], x, b.y - 16, 16, kFaint, {0, 0.5f});
        x -= 22;
        c.rect(x, b.y - 22, 16, 12, faded(kClassColours[k], 255));
        x -= 18;
    }
}

// Levels won against hours played, one thin line for each campaign of a player who never gives
// up, and a dot where one finished.
void campaignsInTime(PlotCanvas& c, const Report& r, std::size_t p, const Box& b) {
    c.text("Levels won against hours played, each campaign a line (never gives up)", b.x, b.y + b.h + 26, 20,
           kInk);
    // Starting above zero keeps the time axis usable when there are no hours to show. The largest
    // value over both sides sets one scale, so A and B can be compared directly.
    double most = 0.1;
    for (const SideReport& s : r.sides)
        for (const AlongPoint& a : s.along[p])
            if (a.runs > 0 && std::isfinite(a.hours.q3)) most = std::max(most, a.hours.q3);
    for (const SideReport& s : r.sides) {
        const CampaignFigures& f = s.campaigns[p][static_cast<std::size_t>(Persistence::kNever)];
        for (double h : f.hoursPlayed) most = std::max(most, h);
    }
    const Axis x = Axis::upTo(most, 5);
    xGrid(c, b, x, "hours played");
    yGrid(c, b, Axis{40, 10}, "");
    const int n = sides(r);
    for (int s = 0; s < n; ++s) {
        const auto& runs = r.sides[static_cast<std::size_t>(s)].runsAlong[p];
        const Color3B col = sideColour(s);
        for (const auto& path : runs) {
            // Each path is a list of (hours, levels won). Every move is drawn as a stair, flat to
            // the new time and then up, because a slope would suggest part of a level won in
            // between. A path of one point draws no line.
            for (std::size_t i = 1; i < path.size(); ++i) {
                const Vec2 a{b.x + b.w * static_cast<float>(path[i - 1].first / x.top),
                             b.y + b.h * static_cast<float>(path[i - 1].second / 40)};
                const Vec2 z{b.x + b.w * static_cast<float>(path[i].first / x.top),
                             b.y + b.h * static_cast<float>(path[i].second / 40)};
                c.line(a, {z.x, a.y}, 1.5f, faded(col, 120));
                c.line({z.x, a.y}, z, 1.5f, faded(col, 120));
            }
            // A campaign is finished when its last point reaches 40 levels, the top of the axis,
            // so the dot sits on the box's upper edge.
            if (!path.empty() && path.back().second >= 40) {
                const Vec2 end{b.x + b.w * static_cast<float>(path.back().first / x.top), b.y + b.h};
                c.rect(end.x - 4, end.y - 4, 8, 8, faded(col, 255));
            }
        }
    }
}

// A money figure against battles played: the median over the campaigns still playing (a player
// who never gives up), its quartiles shaded.
void moneyAlong(PlotCanvas& c, const Report& r, std::size_t p, const Box& b, const std::string& title,
                const std::function<const stats::Spread&(const AlongPoint&)>& earned,
                const std::function<const stats::Spread&(const AlongPoint&)>& spent) {
    // earned and spent pick the figure out of a point, so coins and gold share this drawing. The
    // index into along is the number of battles played.
    c.text(title, b.x, b.y + b.h + 26, 20, kInk);
    double most = 1;
    // Starts at 1 so that the battle axis has some length even without data.
    std::size_t battles = 1;
    for (const SideReport& s : r.sides) {
        const auto& along = s.along[p];
        for (std::size_t i = 0; i < along.size(); ++i) {
            // Where fewer than half the campaigns still play, the median says little: it stops there.
            if (along[i].runs * 2 < along.front().runs) break;
            battles = std::max(battles, i);
            // Only the earned quartile sets the scale, and an infinite one is left out because it
            // would make the top infinite.
            if (std::isfinite(earned(along[i]).q3)) most = std::max(most, earned(along[i]).q3);
        }
    }
    const Axis x = Axis::upTo(static_cast<double>(battles), 4);
    const Axis y = Axis::upTo(most, 4);
    xGrid(c, b, x, "battles played");
    yGrid(c, b, y, "");
    // Values above the axis are held at its top edge, so spending beyond the scale or an infinite
    // quartile cannot draw outside the box.
    auto at = [&](std::size_t i, double v) {
        return Vec2{b.x + b.w * static_cast<float>(static_cast<double>(i) / x.top),
                    b.y + b.h * static_cast<float>(std::min(v, y.top) / y.top)};
    };
    const int n = sides(r);
    for (int s = 0; s < n; ++s) {
        const auto& along = r.sides[static_cast<std::size_t>(s)].along[p];
        const Color3B col = sideColour(s);
        // The same cut-off as in the scaling loop above, and the two must agree: with 200
        // campaigns at the start, a point with 100 still playing is drawn and one with 99 ends the
        // curve. The size test comes first, so an empty list is never asked for its front.
        for (std::size_t i = 1; i < along.size() && along[i].runs * 2 >= along.front().runs; ++i) {
            // The quartiles as a band of thin slices, one a battle.
            const Vec2 lo = at(i, earned(along[i]).q1), hi = at(i, earned(along[i]).q3);
            // A slice is as wide as one battle, but never under 1: in a box 420 wide, an axis to
            // 200 gives 2.1, while one to 1000 would give 0.42 and is raised to 1.
            const float w = std::max(1.0f, b.w / static_cast<float>(x.top));
            c.rect(lo.x - w / 2, lo.y, w, hi.y - lo.y, faded(col, 45));
        }
        // A second pass, so that this side's lines lie over its whole band instead of being tinted
        // by later slices.
        for (std::size_t i = 1; i < along.size() && along[i].runs * 2 >= along.front().runs; ++i) {
            c.line(at(i - 1, earned(along[i - 1]).median), at(i, earned(along[i]).median), 3,
                   faded(col, 255));
            c.line(at(i - 1, spent(along[i - 1]).median), at(i, spent(along[i]).median), 1.5f,
                   faded(col, 200));
        }
    }
}

// What a side's campaigns came to: finished never giving up (and in how long), and giving up.
std::string campaignSummary(const Report& r, std::size_t side, std::size_t p) {
    const PlayerSkill& skill = r.plan.profiles[p];
    const CampaignFigures& never = r.sides[side].campaigns[p][static_cast<std::size_t>(Persistence::kNever)];
    const CampaignFigures& fixed = r.sides[side].campaigns[p][static_cast<std::size_t>(Persistence::kFixed)];
    std::string t =
        "never giving up, finishes " + std::to_string(never.finished) + "/" + std::to_string(never.runs);
    // Only when more than half have finished is the middle campaign a finished one, so 51 of 100
    // gets a median time and 50 of 100 does not.
    if (never.finished * 2 > never.runs)
        t += " in a median " + text::format("%.1f", never.toFinish.median) + " h";
    t += "; giving up after " + std::to_string(skill.patience) + " losses, " +
         std::to_string(fixed.finished) + "/" + std::to_string(fixed.runs) + " (median levels won " +
         text::format("%g", fixed.levels.median) + ")";
    // B's line names what the change moved by more than chance in this player's campaigns.
    if (side == 1 && r.differences.compared) {
        std::string moved;
        // Indexed by the same number as the campaign differences below, so the order must follow
        // the values of Persistence.
        const char* ways[kPersistences] = {"giving up", "quitting by chance", "never giving up"};
        for (std::size_t k = 0; k < static_cast<std::size_t>(kPersistences); ++k) {
            const CampaignDifferences& d = r.differences.campaigns[p][k];
            const std::pair<const Difference*, const char*> figures[] = {{&d.finished, "finished"},
                                                                         {&d.toFinish, "hours to finish"},
                                                                         {&d.levels, "levels won"},
                                                                         {&d.battles, "battles"},
                                                                         {&d.played, "hours played"}};
            std::string here;
            // Joins the marked figures of one way of playing with commas, and the ways with
            // semicolons, as in "finished, battles (giving up); levels won (never giving up)". A
            // way with nothing marked is left out.
            for (const auto& [diff, name] : figures)
                if (diff->marked) here += std::string(here.empty() ? "" : ", ") + name;
            if (!here.empty()) moved += std::string(moved.empty() ? "" : "; ") + here + " (" + ways[k] + ")";
        }
        if (!moved.empty()) t += "  ! " + moved;
    }
    return t;
}

}  // namespace

// Returns false with error filled in when the canvas cannot be made or the file cannot be written;
// on success error is left as it was.
bool drawReportPicture(const Report& r, const std::string& path, std::string& error) {
    const int rows = static_cast<int>(r.plan.profiles.size());
    // The picture grows with the number of profiles: three give 170 + 3 * 600 = 1970.
    const int height = kHeaderHeight + rows * kRowHeight;
    PlotCanvas c(kWidth, height, kBackground);
    if (!c.isValid()) {
        error = "cannot make an offscreen picture";
        return false;
    }
    const float top = static_cast<float>(height);
    c.text("Kobar balance: commit " + r.meta.commit + ", seed " + std::to_string(r.plan.seed) + ", " +
               std::to_string(r.plan.runs) + " runs per level and player",
           40, top - 34, 30, kInk);
    if (sides(r) == 2) {
        // Names vary in length, so B's colour swatch starts where A's measured text ends, plus a
        // gap.
        float x = 40;
        for (int s = 0; s < 2; ++s) {
            const std::string name = r.plan.sides[static_cast<std::size_t>(s)].label + ": " +
                                     r.plan.sides[static_cast<std::size_t>(s)].named;
            c.rect(x, top - 80, 28, 10, faded(sideColour(s), 255));
            c.text(name, x + 36, top - 75, 20, kInk);
            x += 36 + c.textWidth(name, 20) + 40;
        }
        c.text(
            "! over a level: its win rate differs by more than chance; beside B's count of battles lost: the "
            "battles lost before the win; after B's line: its campaigns' figures (Fisher's exact or "
            "Mann-Whitney test, Benjamini-Hochberg at 5%)",
            40, top - 112, 18, kFaint);
    }
    c.text(
        "Medians are medians over the runs, quartiles shaded; money is thick earned, thin spent in the "
        "armoury",
        40, top - 140, 18, kFaint);

    for (int row = 0; row < rows; ++row) {
        const auto p = static_cast<std::size_t>(row);
        // y0 is the row's lower edge. Rows run down from the header: with three in a height of
        // 1970 they start at 1200, 600 and 0, the last one on the picture's bottom.
        const float y0 = top - kHeaderHeight - static_cast<float>(row + 1) * kRowHeight;
        c.rect(0, y0 + kRowHeight - 2, kWidth, 2, kGrid);
        if (sides(r) == 2) {
            c.text(r.plan.profiles[p].name, 40, y0 + kRowHeight - 30, 24, kInk);
            // A's summary stands over B's, 20 apart, both starting after the measured width of the
            // player's name.
            for (int s = 0; s < 2; ++s)
                c.text(r.plan.sides[static_cast<std::size_t>(s)].label + ": " +
                           campaignSummary(r, static_cast<std::size_t>(s), p),
                       40 + c.textWidth(r.plan.profiles[p].name, 24) + 30, y0 + kRowHeight - 22 - 20.0f * s,
                       18, sideColour(s));
        } else {
            c.text(r.plan.profiles[p].name + ": " + campaignSummary(r, 0, p), 40, y0 + kRowHeight - 30, 24,
                   kInk);
        }
        // Win rates and campaign charts depend on what the plan ran, and their place stays empty
        // otherwise; the strip of lost battles is drawn for every profile.
        if (r.plan.fresh) winRates(c, r, p, Box{90, y0 + 250, 1250, 220});
        breachStrip(c, r, p, Box{90, y0 + 60, 1250, 90});
        if (r.plan.campaign) {
            campaignsInTime(c, r, p, Box{1430, y0 + 330, 900, 140});
            // The lambdas spell out a reference as their return type. Without it they would return
            // a copy, and the reference that moneyAlong receives would point at a value already
            // gone.
            moneyAlong(
                c, r, p, Box{1430, y0 + 70, 420, 160}, "Coins",
                [](const AlongPoint& a) -> const stats::Spread& { return a.coinsEarned; },
                [](const AlongPoint& a) -> const stats::Spread& { return a.coinsSpent; });
            moneyAlong(
                c, r, p, Box{1910, y0 + 70, 420, 160}, "Gold",
                [](const AlongPoint& a) -> const stats::Spread& { return a.goldEarned; },
                [](const AlongPoint& a) -> const stats::Spread& { return a.goldSpent; });
        }
    }
    // The canvas is complete by now, so a failure here concerns only the writing of the file.
    if (!c.save(path)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace balance
