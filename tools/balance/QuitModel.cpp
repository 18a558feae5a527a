#include "QuitModel.h"

#include <algorithm>
#include <cmath>

#include "selfplay/SkillDice.h"

namespace balance {

namespace {

// -log of the chance to bear the first n losses in a row.
double hazardSum(double first, double growth, int n) {
    double sum = 0, q = first;
    for (int s = 1; s <= n; ++s, q *= growth) {
        if (q >= 1) return INFINITY;
        sum -= std::log1p(-q);
    }
    return sum;
}

// The first chance that makes hazardSum(first, growth, n) equal `target`, by halving.
double firstFor(double growth, int n, double target) {
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (hazardSum(mid, growth, n) < target ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

}  // namespace

double QuitModel::chanceAfter(int lossesInARow) const {
    if (lossesInARow < 1) return 0;
    return std::min(1.0, first * std::pow(growth, lossesInARow - 1));
}

double QuitModel::bearing(int lossesInARow) const {
    double chance = 1;
    for (int s = 1; s <= lossesInARow; ++s) chance *= 1 - chanceAfter(s);
    return chance;
}

QuitModel QuitModel::fitted(int patience) {
    const int n = std::max(1, patience);
    const double half = std::log(2.0), tenth = std::log(10.0);
    // With `first` set so that half have quit by n, a faster growth leaves fewer players at 2n.
    double lo = 1, hi = 64;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (hazardSum(firstFor(mid, n, half), mid, 2 * n) < tenth ? lo : hi) = mid;
    }
    QuitModel m;
    m.growth = (lo + hi) / 2;
    m.first = firstFor(m.growth, n, half);
    return m;
}

const char* persistenceName(Persistence p) {
    switch (p) {
        case Persistence::kFixed: return "fixed count";
        case Persistence::kChance: return "by chance";
        case Persistence::kNever: return "never";
    }
    return "";
}

std::size_t battlesBorne(const std::vector<CampaignStep>& steps, Persistence p, int patience,
                         const QuitModel& model, std::uint64_t seed) {
    if (p == Persistence::kNever) return steps.size();
    SkillDice dice(seed);
    int inARow = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const CampaignStep& s = steps[i];
        if (!s.atHand) continue;
        if (s.won) {
            inARow = 0;
            continue;
        }
        ++inARow;
        // One draw for every loss, so the quits do not shift when the fixed count is changed.
        const double draw = dice.uniform();
        const bool quits = p == Persistence::kFixed ? inARow >= patience : draw < model.chanceAfter(inARow);
        if (quits) return i + 1;
    }
    return steps.size();
}

}  // namespace balance
