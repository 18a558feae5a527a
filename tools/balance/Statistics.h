#pragma once

#include <cstdint>
#include <vector>

// The figures of a report with how sure each is: intervals for shares, quartiles for medians, the
// tests that tell a difference from chance, and how many runs a chosen precision needs.
namespace balance::stats {

constexpr double kZ95 = 1.959963984540054;  // the normal quantile of a two-sided 95% interval

struct Interval {
    double low = 0, high = 0;
};
// The Wilson score interval of `successes` in `n`, as shares 0..1; NaN for n = 0. It stays inside
// 0..1 and keeps its width at 0 of 20 or 20 of 20, where the textbook interval collapses.
Interval wilson(int successes, int n, double z = kZ95);

// Median and quartiles (linear between the closest ranks); NaN for no values.
struct Spread {
    int n = 0;
    double median, q1, q3;
};
Spread spread(std::vector<double> values);
// Linear between the closest ranks; NaN for no values.
double percentile(std::vector<double> values, double p);

// A distribution-free 95% interval of the median, from the order statistics (the binomial ranks);
// NaN for no values. With fewer than 6 values it is the whole range, and covers less than 95%.
Interval medianInterval(std::vector<double> values);
// A 95% interval of median(b) - median(a), by the percentile bootstrap (2000 resamples drawn from
// `seed`, so the same values give the same interval). An unfinished run (infinite) stays so in its
// resamples: the interval may be infinite at either end. NaN when either is empty.
Interval medianDifferenceInterval(const std::vector<double>& a, const std::vector<double>& b,
                                  std::uint64_t seed = 1);

// Two-sided p-value of Fisher's exact test that a of n1 and b of n2 come from one share.
double fisherExact(int a, int n1, int b, int n2);
// Two-sided p-value of the Mann-Whitney U test that two samples come from one distribution (the
// normal approximation with the tie correction and a continuity correction); 1 when either is empty.
double mannWhitney(const std::vector<double>& x, const std::vector<double>& y);

// Runs needed for a 95% interval of a share to be no wider than +/- halfWidth (a share, 0..1) at the
// share p (0.5 is the worst case).
int runsForShare(double halfWidth, double p = 0.5);
// The fewest values whose median interval (above) covers 95%.
constexpr int kFewestForAMedian = 6;
// Runs needed for the median's 95% interval to be within +/- halfWidth, for values spread as `s`
// (its quartiles give the scale: the median's standard error is about 1.2533 sigma / sqrt(n), and
// sigma about the interquartile range / 1.349, or the lower half's / 0.6745 when the upper quartile
// is unfinished), never fewer than kFewestForAMedian; 0 when the spread gives no scale.
int runsForMedian(const Spread& s, double halfWidth);

// The Benjamini-Hochberg procedure: which of the p-values are discoveries at false-discovery rate q.
std::vector<bool> discoveries(const std::vector<double>& p, double q = 0.05);

}  // namespace balance::stats
