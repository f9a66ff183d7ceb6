/*
 * Tests the statistics behind the sweep summary. wilsonInterval is checked against the quadratic
 * whose roots are the Wilson bounds, and spreadOf against hand-worked means and interpolated
 * quantiles. summaryRow turns a PointTally of consensus outcomes and step counts into one CSV row
 * with as many fields as kSummaryHeader. fieldsOf splits such rows while keeping their empty
 * fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "batch/pointsummary.h"
#include "batch/statistics.h"

namespace {

// The Wilson bounds as the two roots of (p̂ - p)^2 = z^2 p (1 - p) / n.
Interval wilsonByRoots(double successes, double trials)
{
    // z is the two-sided 95% normal quantile, and a, b and c are the coefficients of p² (1 + z²/n)
    // − p (2p̂ + z²/n) + p̂² = 0. For 8 of 10, a = 1.38415, b = −1.98415 and c = 0.64, which give
    // the bounds 0.4902 and 0.9433.
    const double z = 1.959964;
    const double share = successes / trials;
    const double a = 1 + z * z / trials;
    const double b = -(2 * share + z * z / trials);
    const double c = share * share;
    const double root = std::sqrt(b * b - 4 * a * c);
    return {(-b - root) / (2 * a), (-b + root) / (2 * a)};
}

std::vector<std::string> fieldsOf(const std::string& row)
{
    std::vector<std::string> fields;
    std::istringstream in(row);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    // getline yields no field after a final comma, so one empty field is added: "a,b," has three
    // fields.
    if (!row.empty() && row.back() == ',')
        fields.push_back("");
    return fields;
}

TEST(WilsonInterval, BoundsAreTheRootsOfTheScoreEquation)
{
    // The cases include none and all successes, where one bound lies on 0 or 1.
    const std::pair<int, int> cases[] = {{8, 10}, {1, 3}, {50, 100}, {199, 200}, {1, 1000}, {0, 5}, {5, 5}};
    for (const auto& [successes, trials] : cases) {
        SCOPED_TRACE(std::to_string(successes) + " of " + std::to_string(trials));
        const Interval interval = wilsonInterval(successes, trials);
        const Interval expected = wilsonByRoots(successes, trials);
        EXPECT_NEAR(interval.low, expected.low, 1e-12);
        EXPECT_NEAR(interval.high, expected.high, 1e-12);
        EXPECT_LE(interval.low, double(successes) / trials);
        EXPECT_GE(interval.high, double(successes) / trials);
    }
    // A published value: 8 of 10 at z = 1.96 gives 0.4902 to 0.9433.
    const Interval published = wilsonInterval(8, 10, 1.96);
    EXPECT_NEAR(published.low, 0.4902, 5e-5);
    EXPECT_NEAR(published.high, 0.9433, 5e-5);
    // All or none: the outer bound is exact.
    EXPECT_EQ(wilsonInterval(0, 7).low, 0.0);
    EXPECT_EQ(wilsonInterval(7, 7).high, 1.0);
}

TEST(Spread, QuantilesInterpolateBetweenRanks)
{
    // Quantiles interpolate at rank (n − 1) q of the sorted values. p10 of 1 to 10 is at rank 0.9,
    // so 1 + 0.9 = 1.9. p90 is at rank 8.1, giving 9.1, and the median at rank 4.5 gives 5.5.
    const Spread tenValues = spreadOf({10, 3, 1, 2, 9, 8, 4, 7, 6, 5});
    EXPECT_DOUBLE_EQ(tenValues.mean, 5.5);
    EXPECT_DOUBLE_EQ(tenValues.median, 5.5);
    EXPECT_DOUBLE_EQ(tenValues.p10, 1.9);
    EXPECT_DOUBLE_EQ(tenValues.p90, 9.1);
    // A single value is its own mean and every quantile.
    const Spread oneValue = spreadOf({42});
    EXPECT_EQ(oneValue.mean, 42);
    EXPECT_EQ(oneValue.median, 42);
    EXPECT_EQ(oneValue.p10, 42);
    EXPECT_EQ(oneValue.p90, 42);
    // p90 is at rank 2.7, 0.7 of the way from 0 to 100, so it is 70, while the median stays 0.
    const Spread skewed = spreadOf({0, 0, 0, 100});
    EXPECT_DOUBLE_EQ(skewed.mean, 25);
    EXPECT_DOUBLE_EQ(skewed.median, 0);
    EXPECT_DOUBLE_EQ(skewed.p90, 70);
}

TEST(SummaryRow, CountsTheRunsAndDescribesTheConsensusSteps)
{
    PointTally tally;
    tally.add(Consensus::Ones, 10);
    tally.add(Consensus::None, 1000);
    tally.add(Consensus::Zeros, 40);
    tally.add(Consensus::Ones, 30);
    tally.add(Consensus::Ones, 20);
    // The fields are the four of the point key, then runs, ones, zeros and unfinished runs, the
    // exit probability and its Wilson bounds, the step mean, median, p10 and p90, and the mean per
    // site.
    const std::vector<std::string> fields = fieldsOf(summaryRow("10,10,0.5,1", tally, 100));
    ASSERT_EQ(fields.size(), fieldsOf(kSummaryHeader).size());
    EXPECT_EQ(fields[4], "5");  // runs
    EXPECT_EQ(fields[5], "3");  // ones
    EXPECT_EQ(fields[6], "1");  // zeros
    EXPECT_EQ(fields[7], "1");  // unfinished
    // 3 / 4: the exit probability counts only the runs that reached a consensus.
    EXPECT_EQ(std::stod(fields[8]), 0.75);
    const Interval expected = wilsonByRoots(3, 4);
    EXPECT_NEAR(std::stod(fields[9]), expected.low, 1e-11);
    EXPECT_NEAR(std::stod(fields[10]), expected.high, 1e-11);
    EXPECT_EQ(std::stod(fields[11]), 25);    // mean of 10, 20, 30, 40: the unfinished run is left out
    EXPECT_EQ(std::stod(fields[12]), 25);    // median
    // Ranks 0.3 and 2.7 of the sorted 10, 20, 30, 40 give 10 + 3 = 13 and 30 + 7 = 37.
    EXPECT_EQ(std::stod(fields[13]), 13);    // p10
    EXPECT_EQ(std::stod(fields[14]), 37);    // p90
    EXPECT_EQ(std::stod(fields[15]), 0.25);  // per site of 100
}

TEST(SummaryRow, LeavesValuesWithoutAConsensusEmpty)
{
    PointTally tally;
    tally.add(Consensus::None, 500);
    tally.add(Consensus::None, 500);
    // Without any consensus the four counts are still written, but the eight fields from the exit
    // probability on are empty.
    EXPECT_EQ(summaryRow("3,4,0.25,1", tally, 12), "3,4,0.25,1,2,0,0,2,,,,,,,,");
    EXPECT_EQ(fieldsOf(summaryRow("3,4,0.25,1", tally, 12)).size(), fieldsOf(kSummaryHeader).size());
}

}  // namespace
