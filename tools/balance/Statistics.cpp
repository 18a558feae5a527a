/*
 * Computes intervals, rank-based summaries, significance tests and sample sizes from plain
 * numbers, keeping no state between calls. Infinity is a legal value that means an unfinished run,
 * so code that subtracts or interpolates has to keep inf - inf, a NaN, out of its results. Medians
 * and quartiles come from percentile, and the exact binomial and hypergeometric sums work on
 * logarithms from logChoose. Empty samples give NaN from the estimates and a p-value of 1 from the
 * tests.
 */
#include "Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace balance::stats {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Works with logarithms because the factorials themselves overflow a double beyond 170!; callers
// add and subtract these and take exp only of the final probability.
double logChoose(int n, int k) {
    return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0);
}
}  // namespace

Interval wilson(int successes, int n, double z) {
    if (n <= 0) return {kNaN, kNaN};
    const double p = static_cast<double>(successes) / n;
    const double z2 = z * z;
    const double denominator = 1 + z2 / n;
    const double centre = (p + z2 / (2.0 * n)) / denominator;
    const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n)) / denominator;
    // For 0 of 20, centre and half are both about 0.081, so the interval is 0 to 0.161. The clamps
    // keep rounding from pushing an end just outside 0..1.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return kNaN;
    std::sort(v.begin(), v.end());
    // A fractional rank from 0: for 10, 20, 30, 40 and p = 0.25 it is 0.75, which gives 10 + 10 *
    // 0.75 = 17.5.
    const double at = p * static_cast<double>(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(at));
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    const double fraction = at - static_cast<double>(lo);
    // An infinite value (an unfinished campaign) is never averaged: a rank at or past it is it.
    if (fraction == 0 || v[lo] == v[hi]) return v[lo];
    // Two equal infinities have already returned above; subtracting them here would give NaN.
    if (std::isinf(v[hi])) return v[hi];
    return v[lo] + (v[hi] - v[lo]) * fraction;
}

Spread spread(std::vector<double> values) {
    Spread s;
    s.n = static_cast<int>(values.size());
    std::sort(values.begin(), values.end());
    s.median = percentile(values, 0.5);
    s.q1 = percentile(values, 0.25);
    s.q3 = percentile(values, 0.75);
    return s;
}

Interval medianInterval(std::vector<double> v) {
    const int n = static_cast<int>(v.size());
    if (n == 0) return {kNaN, kNaN};
    std::sort(v.begin(), v.end());
    // The largest k with P(Binomial(n, 1/2) < k) <= 2.5%: the k-th smallest and the k-th largest.
    int k = 1;
    // For 9 values P(X = 0) is 1/512, and adding j = 1 gives 10/512, about 0.0195, so k becomes 2.
    // Adding j = 2 gives 46/512, which is over 0.025 and stops the loop: the interval runs from
    // the 2nd to the 8th value.
    double below = std::exp(-n * std::log(2.0));  // P(X = 0)
    for (int j = 1; j < n; ++j) {
        const double next = below + std::exp(logChoose(n, j) - n * std::log(2.0));
        if (next > 0.025) break;
        below = next;
        k = j + 1;
    }
    if (below > 0.025) k = 1;
    return {v[static_cast<std::size_t>(k - 1)], v[static_cast<std::size_t>(n - k)]};
}

Interval medianDifferenceInterval(const std::vector<double>& a, const std::vector<double>& b,
                                  std::uint64_t seed) {
    if (a.empty() || b.empty()) return {kNaN, kNaN};
    constexpr int kResamples = 2000;
    // A small generator of our own: the interval must not change with the standard library.
    std::uint64_t state = seed * 0x9e3779b97f4a7c15ull + 1;
    // An xorshift step with a multiplied output. A state of zero would stay zero for good, which
    // the + 1 above prevents for seed 0. The modulo needs n > 0, hence the early return for empty
    // samples.
    auto pick = [&](std::size_t n) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<std::size_t>((state * 0x2545f4914f6cdd1dull) >> 33) % n;
    };
    std::vector<double> diffs, ra(a.size()), rb(b.size());
    diffs.reserve(kResamples);
    for (int r = 0; r < kResamples; ++r) {
        for (double& x : ra) x = a[pick(a.size())];
        for (double& x : rb) x = b[pick(b.size())];
        // One infinite median gives an infinite difference, which sorts to its end of the list.
        // Two of the same sign would give NaN, and std::sort needs values that have an order.
        const double ma = percentile(ra, 0.5), mb = percentile(rb, 0.5);
        // Both unfinished: no difference to tell.
        diffs.push_back(std::isinf(ma) && std::isinf(mb) && (ma > 0) == (mb > 0) ? 0 : mb - ma);
    }
    std::sort(diffs.begin(), diffs.end());
    // Takes indices 50 and 1949 of the 2000 sorted differences, leaving 50 out at each end.
    return {diffs[static_cast<std::size_t>(kResamples * 0.025)],
            diffs[static_cast<std::size_t>(kResamples * 0.975) - 1]};
}

double fisherExact(int a, int n1, int b, int n2) {
    const int n = n1 + n2, k = a + b;
    if (n1 <= 0 || n2 <= 0) return 1;
    // With both margins fixed, x alone determines the table; these bounds keep its four cells from
    // going negative. For 3 of 3 against 0 of 3, x runs from 0 to 3, and the two extreme tables at
    // 1/20 each give p = 0.1.
    const int lo = std::max(0, k - n2), hi = std::min(k, n1);
    const double whole = logChoose(n, k);
    auto logP = [&](int x) { return logChoose(n1, x) + logChoose(n2, k - x) - whole; };
    const double observed = logP(a);
    double p = 0;
    // Tables as likely as the one seen count too; the tolerance keeps rounding from dropping them.
    for (int x = lo; x <= hi; ++x)
        if (logP(x) <= observed + 1e-7) p += std::exp(logP(x));
    return std::min(1.0, p);
}

double mannWhitney(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n1 = x.size(), n2 = y.size(), n = n1 + n2;
    if (n1 == 0 || n2 == 0) return 1;
    std::vector<std::pair<double, int>> all;
    all.reserve(n);
    for (double v : x) all.emplace_back(v, 0);
    for (double v : y) all.emplace_back(v, 1);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    double rankSumX = 0, ties = 0;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j < n && all[j].first == all[i].first) ++j;
        // Equal values share the mean of their ranks from 1: a tie over the first two places gives
        // each 1.5, and adds 2 * 2 * 2 - 2 = 6 to ties.
        const double midRank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
        for (std::size_t k = i; k < j; ++k)
            if (all[k].second == 0) rankSumX += midRank;
        const double t = static_cast<double>(j - i);
        ties += t * t * t - t;
        i = j;
    }
    const double d1 = static_cast<double>(n1), d2 = static_cast<double>(n2), dn = static_cast<double>(n);
    const double u = rankSumX - d1 * (d1 + 1) / 2;
    const double mean = d1 * d2 / 2;
    const double variance = d1 * d2 / 12 * ((dn + 1) - ties / (dn * (dn - 1)));
    // When all values are equal the tie term cancels dn + 1 and the variance is zero; returning
    // here avoids dividing by it.
    if (variance <= 0) return 1;
    const double z = std::max(0.0, std::fabs(u - mean) - 0.5) / std::sqrt(variance);
    return std::min(1.0, std::erfc(z / std::sqrt(2.0)));
}

int runsForShare(double halfWidth, double p) {
    // Written as a negation so that NaN is turned away too. A half-width of 0.1 at a share of 0.5
    // needs 96.04 runs, rounded up to 97.
    if (!(halfWidth > 0)) return 0;
    const double q = std::clamp(p, 0.0, 1.0);
    // At a share of 0 or 1 the interval still has a width; a share of 1 in 20 stands in for them.
    const double v = std::max(q * (1 - q), 0.05 * 0.95);
    return static_cast<int>(std::ceil(kZ95 * kZ95 * v / (halfWidth * halfWidth)));
}

int runsForMedian(const Spread& s, double halfWidth) {
    if (!(halfWidth > 0) || s.n < 2) return 0;
    double sigma = 0;
    if (std::isfinite(s.q3 - s.q1) && s.q3 > s.q1)
        sigma = (s.q3 - s.q1) / 1.349;
    else if (std::isfinite(s.median - s.q1) && s.median > s.q1)
        // Unfinished runs beyond the upper quartile: the lower half alone gives the scale.
        sigma = (s.median - s.q1) / 0.6745;
    if (sigma == 0) return 0;
    // Solves the standard error for n. Quartiles 300 and 450 give sigma 111.2; for a half-width of
    // 30 the root is about 9.10, so 83 runs.
    const double root = kZ95 * 1.2533 * sigma / halfWidth;
    return std::max(kFewestForAMedian, static_cast<int>(std::ceil(root * root)));
}

std::vector<bool> discoveries(const std::vector<double>& p, double q) {
    const std::size_t m = p.size();
    std::vector<std::size_t> order(m);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
    // The last rank that passes sets the threshold, even if earlier ranks failed. With p-values
    // 0.03 and 0.04 at q = 0.05, the first misses 0.025 but the second meets 0.05, so both are
    // discoveries. The start value of -1 leaves none when no rank passes.
    double threshold = -1;
    for (std::size_t k = 0; k < m; ++k)
        if (p[order[k]] <= q * static_cast<double>(k + 1) / static_cast<double>(m)) threshold = p[order[k]];
    std::vector<bool> out(m, false);
    for (std::size_t i = 0; i < m; ++i) out[i] = p[i] <= threshold;
    return out;
}

}  // namespace balance::stats
