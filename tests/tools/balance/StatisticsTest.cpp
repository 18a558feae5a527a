// The report's certainty: intervals, quartiles, the tests of a difference and the runs a precision
// needs, against values worked out by hand or in the textbooks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "QuitModel.h"
#include "Statistics.h"

using namespace balance;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(StatisticsTest, WilsonIntervalsStayInsideAndKeepTheirWidthAtTheEnds) {
    struct Case {
        int part, whole;
        double low, high;
    };
    const Case cases[] = {
        {13, 20, 0.4329, 0.8186},  // the 65% of a 20-run row
        {0, 20, 0.0, 0.1611},
        {20, 20, 0.8389, 1.0},
        {1, 1, 0.2065, 1.0},
    };
    for (const Case& c : cases) {
        const stats::Interval i = stats::wilson(c.part, c.whole);
        EXPECT_NEAR(i.low, c.low, 5e-4) << c.part << "/" << c.whole;
        EXPECT_NEAR(i.high, c.high, 5e-4) << c.part << "/" << c.whole;
    }
    EXPECT_TRUE(std::isnan(stats::wilson(0, 0).low));
}

TEST(StatisticsTest, QuartilesGoLinearlyBetweenRanksAndNeverAverageAnUnfinishedRun) {
    EXPECT_TRUE(std::isnan(stats::percentile({}, 0.5)));
    EXPECT_DOUBLE_EQ(stats::percentile({4, 1, 3, 2}, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(stats::percentile({4, 1, 3, 2}, 0.9), 3.7);
    const stats::Spread s = stats::spread({5, 1, 3, 2, 4});
    EXPECT_EQ(s.n, 5);
    EXPECT_DOUBLE_EQ(s.median, 3);
    EXPECT_DOUBLE_EQ(s.q1, 2);
    EXPECT_DOUBLE_EQ(s.q3, 4);
    // Two of four campaigns unfinished: the median is between a finished one and an unfinished one.
    const stats::Spread open = stats::spread({kInf, 10, kInf, 12});
    EXPECT_TRUE(std::isinf(open.median));
    EXPECT_DOUBLE_EQ(open.q1, 11.5);
    EXPECT_DOUBLE_EQ(stats::spread({kInf, 10, 11}).median, 11);
}

TEST(StatisticsTest, AMediansIntervalIsFromTheBinomialRanksAndADifferencesFromTheBootstrap) {
    std::vector<double> twenty;
    for (int i = 20; i >= 1; --i) twenty.push_back(i);
    const stats::Interval m = stats::medianInterval(twenty);
    EXPECT_DOUBLE_EQ(m.low, 6) << "the 6th of 20";
    EXPECT_DOUBLE_EQ(m.high, 15) << "and the 15th";
    EXPECT_DOUBLE_EQ(stats::medianInterval({3, 1, 2}).low, 1) << "few values: the whole range";
    EXPECT_DOUBLE_EQ(stats::medianInterval({3, 1, 2}).high, 3);
    EXPECT_TRUE(std::isnan(stats::medianInterval({}).low));
    std::vector<double> open = twenty;
    for (int i = 0; i < 8; ++i) open[static_cast<std::size_t>(i)] = kInf;  // 13 to 20 unfinished
    EXPECT_TRUE(std::isinf(stats::medianInterval(open).high));

    // Campaigns of 10 to 11.9 hours, and B's 5 hours shorter: the difference's interval holds -5,
    // not 0, and is the same again.
    std::vector<double> hours, less;
    for (double v : twenty) hours.push_back(10 + v / 10);
    for (double v : hours) less.push_back(v - 5);
    const stats::Interval d = stats::medianDifferenceInterval(hours, less);
    EXPECT_LE(d.low, -5);
    EXPECT_GE(d.high, -5);
    EXPECT_LT(d.high, -4);
    const stats::Interval again = stats::medianDifferenceInterval(hours, less);
    EXPECT_EQ(d.low, again.low);
    EXPECT_EQ(d.high, again.high);
    const stats::Interval same = stats::medianDifferenceInterval(twenty, twenty);
    EXPECT_LT(same.low, 0);
    EXPECT_GT(same.high, 0);
    // All unfinished on both sides: no difference; half on one side only: unbounded.
    EXPECT_DOUBLE_EQ(stats::medianDifferenceInterval({kInf, kInf}, {kInf}).low, 0);
    EXPECT_TRUE(std::isinf(stats::medianDifferenceInterval(twenty, open).high));
}

TEST(StatisticsTest, FisherAndMannWhitneyGiveTheTextbookPValues) {
    EXPECT_NEAR(stats::fisherExact(3, 4, 1, 4), 0.4857, 1e-4);  // the lady tasting tea
    EXPECT_NEAR(stats::fisherExact(0, 20, 20, 20), 1.4509e-11, 1e-14);
    EXPECT_NEAR(stats::fisherExact(17, 20, 20, 20), 0.2308, 1e-4);
    EXPECT_DOUBLE_EQ(stats::fisherExact(5, 20, 5, 20), 1);
    EXPECT_DOUBLE_EQ(stats::fisherExact(0, 0, 3, 5), 1) << "nothing to compare";

    // U = 0 of three against three: z = (4.5 - 0.5) / sqrt(5.25).
    EXPECT_NEAR(stats::mannWhitney({1, 2, 3}, {4, 5, 6}), 0.0809, 1e-4);
    EXPECT_NEAR(stats::mannWhitney({4, 5, 6}, {1, 2, 3}), 0.0809, 1e-4) << "two-sided";
    EXPECT_DOUBLE_EQ(stats::mannWhitney({7, 7, 7}, {7, 7}), 1) << "all tied";
    EXPECT_DOUBLE_EQ(stats::mannWhitney({1, 2}, {1, 2}), 1);
    EXPECT_DOUBLE_EQ(stats::mannWhitney({}, {1}), 1);
    // Unfinished campaigns rank after every finished one.
    std::vector<double> slow(10, kInf), quick;
    for (int i = 0; i < 10; ++i) quick.push_back(10 + i);
    EXPECT_LT(stats::mannWhitney(quick, slow), 0.001);
}

TEST(StatisticsTest, BenjaminiHochbergKeepsTheSmallestAndAllWhenTheyStepUnderTheLine) {
    EXPECT_EQ(stats::discoveries({0.01, 0.04, 0.03, 0.5}), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(stats::discoveries({0.01, 0.02, 0.03, 0.04}), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(stats::discoveries({0.2, 0.9}), (std::vector<bool>{false, false}));
    EXPECT_TRUE(stats::discoveries({}).empty());
}

TEST(StatisticsTest, RunsForAPrecision) {
    EXPECT_EQ(stats::runsForShare(0.10), 97);
    EXPECT_EQ(stats::runsForShare(0.05), 385);
    EXPECT_EQ(stats::runsForShare(0.10, 0.1), 35);
    EXPECT_EQ(stats::runsForShare(0.10, 0.0), stats::runsForShare(0.10, 0.05)) << "an end keeps a width";
    // Quartiles 9 and 11: sigma about 1.48, the median's 95% half-width 1 h needs about 14 runs.
    stats::Spread s{20, 10, 9, 11};
    EXPECT_EQ(stats::runsForMedian(s, 1.0), 14);
    EXPECT_EQ(stats::runsForMedian(stats::Spread{20, 10, 10, 10}, 1.0), 0) << "no spread, no scale";
    EXPECT_EQ(stats::runsForMedian(stats::Spread{20, kInf, 9, kInf}, 1.0), 0) << "the median unfinished";
    // A quarter unfinished: the lower half's spread, the same sigma here, gives the same count.
    EXPECT_EQ(stats::runsForMedian(stats::Spread{20, 10, 9, kInf}, 1.0), 14);
    EXPECT_EQ(stats::runsForMedian(s, 100.0), stats::kFewestForAMedian)
        << "never fewer than its interval needs";
}

TEST(QuitModelTest, FittedToTheFixedCountHalfHaveQuitByItAndNineInTenByTwice) {
    for (int patience : {1, 5, 10, 20, 100}) {
        const QuitModel m = QuitModel::fitted(patience);
        EXPECT_NEAR(m.bearing(patience), 0.5, 1e-6) << patience;
        EXPECT_NEAR(m.bearing(2 * patience), 0.1, 1e-6) << patience;
        EXPECT_GT(m.growth, 1) << "the chance grows with the losses in a row";
        EXPECT_LT(m.chanceAfter(1), m.chanceAfter(2));
    }
    const QuitModel one = QuitModel::fitted(1);
    EXPECT_NEAR(one.first, 0.5, 1e-9);
    EXPECT_NEAR(one.growth, 1.6, 1e-9);
    EXPECT_DOUBLE_EQ(one.chanceAfter(10), 1) << "a chance is at most 1";
}

TEST(QuitModelTest, EachPersistenceStopsWhereItsPlayerWould) {
    // Lost 1-1 twice, won it, replayed it and lost, lost 1-2 three times in a row, won it.
    const std::vector<CampaignStep> steps = {{true, false}, {true, false}, {true, true},  {false, false},
                                             {true, false}, {true, false}, {true, false}, {true, true}};
    const QuitModel never{0, 1}, always{1, 1};
    EXPECT_EQ(battlesBorne(steps, Persistence::kNever, 1, always, 7), steps.size());
    EXPECT_EQ(battlesBorne(steps, Persistence::kFixed, 3, never, 7), 7u)
        << "the replay's loss is not one in a row";
    EXPECT_EQ(battlesBorne(steps, Persistence::kFixed, 2, never, 7), 2u);
    EXPECT_EQ(battlesBorne(steps, Persistence::kFixed, 4, never, 7), steps.size());
    EXPECT_EQ(battlesBorne(steps, Persistence::kChance, 1, always, 7), 1u);
    EXPECT_EQ(battlesBorne(steps, Persistence::kChance, 1, never, 7), steps.size());
    // A seed draws the same quits again; many seeds quit as often as the chance says.
    const QuitModel half{0.5, 1};
    int quitAtFirst = 0;
    for (std::uint64_t seed = 0; seed < 2000; ++seed) {
        const std::size_t n = battlesBorne(steps, Persistence::kChance, 1, half, seed);
        EXPECT_EQ(n, battlesBorne(steps, Persistence::kChance, 1, half, seed));
        quitAtFirst += n == 1 ? 1 : 0;
    }
    EXPECT_NEAR(quitAtFirst / 2000.0, 0.5, 0.04);
}

}  // namespace
