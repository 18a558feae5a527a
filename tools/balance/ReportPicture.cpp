/*
 * Draws a finished report as one picture: a title and legend, win rates by level above, and three
 * economy panels below. drawReportPicture lays out fixed boxes and hands each to a panel function,
 * which scales its data into the box and adds shapes and text to the shared canvas. Later shapes
 * cover earlier ones, so the panels put down bands and grid before data lines. A player's position
 * in the plan picks the colour throughout, and nothing reaches the disk until the final save.
 */
#include "ReportPicture.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "PlotCanvas.h"

namespace balance {

using engine::Color3B;
using engine::Color4B;
using engine::Vec2;

namespace {

// The boxes in drawReportPicture are written for this size: both rows end at x 1760, as 110 + 1650
// and 1290 + 470. Change them together.
constexpr int kWidth = 1800;
constexpr int kHeight = 1250;
const Color3B kBackground{28, 30, 36};
const Color3B kInk{235, 235, 235};
const Color3B kFaint{150, 152, 160};
const Color4B kGrid{70, 73, 82, 255};
const Color4B kBand{40, 43, 51, 255};
// Told apart by most eyes, colour-blind ones too.
const Color3B kPalette[] = {{230, 159, 0},  {86, 180, 233}, {0, 158, 115}, {204, 121, 167},
                            {240, 228, 66}, {0, 114, 178},  {213, 94, 0}};
constexpr const char* kKingdoms[4] = {"Nri", "Benin", "Sokoto", "Oyo"};

// Colours repeat after the palette's seven: profile 7 looks like profile 0.
Color3B colourOf(std::size_t profile) {
    return kPalette[profile % std::size(kPalette)];
}

// A round step for an axis that shows about `ticks` steps up to `top`.
double niceStep(double top, int ticks) {
    // With top 870 and 4 ticks, raw is 217.5 and power 100; 200 is too small, so the step is 250.
    // The floor of 1 keeps the logarithm finite when top is zero.
    const double raw = std::max(top, 1.0) / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

std::string number(double v) {
    char buf[32];
    if (v >= 10000)
        std::snprintf(buf, sizeof buf, "%.0fk", v / 1000);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

struct Box {
    float x, y, w, h;
};

// Axes, grid and labels of a panel whose y runs 0..top; returns the y scale.
float yAxis(PlotCanvas& c, const Box& b, double top, double step, const std::string& unit) {
    // Pixels per unit of the axis, so top must be above zero.
    const float scale = static_cast<float>(b.h / top);
    // The small margin keeps the grid line at top itself when repeated adding has drifted slightly
    // past it.
    for (double v = 0; v <= top + 1e-9; v += step) {
        const float y = b.y + static_cast<float>(v) * scale;
        c.line({b.x, y}, {b.x + b.w, y}, 1, kGrid);
        c.text(number(v) + unit, b.x - 8, y, 18, kFaint, {1, 0.5f});
    }
    return scale;
}

void legend(PlotCanvas& c, const Report& r, float x, float y) {
    for (std::size_t p = 0; p < r.plan.profiles.size(); ++p) {
        const std::string& name = r.plan.profiles[p].name;
        c.rect(x, y - 4, 28, 8, Color4B{colourOf(p), 255});
        c.text(name, x + 36, y, 22, kInk);
        // Moves past the swatch and its gap (28 + 8), the measured name, and 34 pixels of space
        // before the next entry.
        x += 36 + c.textWidth(name, 22) + 34;
    }
}

void winRatePanel(PlotCanvas& c, const Report& r, const Box& b) {
    c.text("Win rate by level, from a fresh save", b.x, b.y + b.h + 42, 30, kInk);
    const float dx = b.w / 40;
    // The middle of a level's column: in a box 1650 wide dx is 41.25, so index 0 sits about 20.6
    // pixels in.
    auto xOf = [&](int index) { return b.x + dx * (static_cast<float>(index) + 0.5f); };
    for (int w = 0; w < 4; ++w) {
        // Shades the first and third blocks of ten levels, before the grid so that its lines stay
        // visible.
        if (w % 2 == 0) c.rect(b.x + dx * 10 * w, b.y, dx * 10, b.h, kBand);
        c.text(kKingdoms[w], b.x + dx * (10 * w + 5), b.y + b.h + 12, 20, kFaint, {0.5f, 0.5f});
    }
    const float scale = yAxis(c, b, 100, 25, "%");
    for (int i = 0; i < 40; ++i) {
        const int level = i % 10 + 1;
        // Labels only some levels to leave room: index 13 is level 4 of the second block, written
        // "2-4".
        if (level == 1 || level == 4 || level == 7 || level == 10)
            c.text(std::to_string(i / 10 + 1) + "-" + std::to_string(level), xOf(i), b.y - 18, 17, kFaint,
                   {0.5f, 0.5f});
    }
    for (std::size_t p = 0; p < r.plan.profiles.size(); ++p) {
        const Color4B col{colourOf(p), 255};
        Vec2 last{};
        bool haveLast = false;
        for (const LevelId& l : r.plan.levels) {
            // Rows are indexed by the profile's place in the plan and by the level's index, not by
            // its place in the plan's list.
            const LevelRow& row = r.rows[p][static_cast<std::size_t>(l.index())];
            // A level without runs has no rate, and the division below would be by zero. It also
            // leaves a gap in the line.
            if (row.runs == 0) continue;
            // The float factor comes first, so wins / runs is not cut to an integer: 3 of 4 at
            // scale 4.2 is 315 pixels up.
            const Vec2 at{xOf(l.index()), b.y + scale * 100.0f * row.wins / row.runs};
            // Levels next to each other are joined; a gap in the list breaks the line.
            if (haveLast && at.x - last.x < dx * 1.5f) c.line(last, at, 3, col);
            c.rect(at.x - 5, at.y - 5, 10, 10, col);
            last = at;
            haveLast = true;
        }
    }
}

// One economy panel: for each player a thick line of what was earned and a thin one of what was
// spent (or a single line), against levels won.
void alongPanel(PlotCanvas& c, const Report& r, const Box& b, const std::string& title,
                const std::function<double(const CampaignPoint&)>& thick,
                const std::function<double(const CampaignPoint&)>& thin) {
    c.text(title, b.x, b.y + b.h + 30, 24, kInk);
    // Starting at 1 keeps the scale finite when there are no points. One maximum over both series
    // and all players lets the lines be compared.
    double top = 1;
    for (const CampaignSummary& s : r.campaigns)
        for (const CampaignPoint& p : s.along) top = std::max({top, thick(p), thin ? thin(p) : 0.0});
    const double step = niceStep(top, 4);
    // Rounded up to whole steps so that the highest grid line is the panel's upper edge: 870 with
    // step 250 becomes 1000.
    top = std::ceil(top / step) * step;
    const float scale = yAxis(c, b, top, step, "");
    // Here a count of levels won sits on the grid line itself, 0 at the left edge and 40 at the
    // right, not mid-column as in the win rate panel.
    const float dx = b.w / 40;
    for (int k = 0; k <= 40; k += 10) {
        c.line({b.x + dx * k, b.y}, {b.x + dx * k, b.y + b.h}, 1, kGrid);
        c.text(std::to_string(k), b.x + dx * k, b.y - 18, 17, kFaint, {0.5f, 0.5f});
    }
    c.text("levels won", b.x + b.w, b.y - 42, 17, kFaint, {1, 0.5f});
    // Colours match the legend because campaigns are in the order of the plan's profiles.
    for (std::size_t p = 0; p < r.campaigns.size(); ++p) {
        const auto& along = r.campaigns[p].along;
        const Color3B col = colourOf(p);
        // Each pass joins point k - 1 to k, so a player with only the starting point gets no line.
        for (std::size_t k = 1; k < along.size(); ++k) {
            auto at = [&](std::size_t i, double v) {
                return Vec2{b.x + dx * static_cast<float>(i), b.y + scale * static_cast<float>(v)};
            };
            c.line(at(k - 1, thick(along[k - 1])), at(k, thick(along[k])), 4, Color4B{col, 255});
            // An empty thin function leaves out the second line; otherwise it shares the player's
            // colour, half as wide and partly transparent.
            if (thin) c.line(at(k - 1, thin(along[k - 1])), at(k, thin(along[k])), 2, Color4B{col, 150});
        }
    }
}

}  // namespace

bool drawReportPicture(const Report& r, const std::string& path, std::string& error) {
    PlotCanvas c(kWidth, kHeight, kBackground);
    if (!c.isValid()) {
        error = "cannot make an offscreen picture";
        return false;
    }
    c.text("Kobar balance: commit " + r.meta.commit + ", seed " + std::to_string(r.plan.seed) + ", " +
               std::to_string(r.plan.runs) + " runs per level and player",
           40, kHeight - 34, 30, kInk);
    legend(c, r, 40, kHeight - 78);

    if (r.plan.fresh)
        winRatePanel(c, r, Box{110, 640, 1650, 420});
    else
        c.text("(no fresh-save runs)", 110, 850, 24, kFaint);

    if (r.plan.campaign) {
        c.text(
            "Along a campaign from a fresh save (mean over the runs that won that many levels): "
            "thick earned, thin spent",
            40, 520, 24, kInk);
        // Panels start 590 pixels apart (110, 700, 1290), which leaves 120 between them for the
        // axis labels.
        const float w = 470, h = 330, y = 110;
        alongPanel(
            c, r, Box{110, y, w, h}, "Coins", [](const CampaignPoint& p) { return p.coinsEarned; },
            [](const CampaignPoint& p) { return p.coinsSpent; });
        alongPanel(
            c, r, Box{700, y, w, h}, "Gold", [](const CampaignPoint& p) { return p.goldEarned; },
            [](const CampaignPoint& p) { return p.goldSpent; });
        alongPanel(
            c, r, Box{1290, y, w, h}, "Upgrade steps: all (thick), arrow (thin)",
            [](const CampaignPoint& p) {
                // Adds up the steps of all six upgrades; the thin line takes element 0, which
                // kUpgradeNames lists as arrow.
                double sum = 0;
                for (double u : p.upgrades) sum += u;
                return sum;
            },
            [](const CampaignPoint& p) { return p.upgrades[0]; });
    }
    if (!c.save(path)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace balance
