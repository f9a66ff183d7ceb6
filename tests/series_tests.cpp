// The sampled series of a run: bounded by thinning, every kept sample whole.
#include <gtest/gtest.h>

#include <vector>

#include "model/observedseries.h"

namespace {

// Values that tell the step they were sampled at.
ObservedValues valuesAt(std::uint64_t step)
{
    // Each field is a different function of the step, so a value kept out of line with its step
    // shows up; clusters is an exact integer.
    ObservedValues values;
    values.onesFraction = double(step) / 1000;
    values.activeBonds = double(step) / 2000;
    values.clusters = step * 3;
    values.largestCluster = double(step) / 3000;
    values.persistence = double(step) / 4000;
    values.autocorrelation = -double(step) / 5000;
    return values;
}

}  // namespace

TEST(ObservedSeries, PastItsBoundEveryOtherSampleGoesTheFirstAndLastStay)
{
    // kept lists the steps that remain after adding steps 0 to added - 1. Past the bound, odd
    // positions go and the last stays. At bound 3: [0 1 2 3] -> [0 2 3], [0 2 3 4] -> [0 3 4], [0
    // 3 4 5] -> [0 4 5], [0 4 5 6] -> [0 5 6].
    const struct {
        std::size_t most;
        std::uint64_t added;
        std::vector<std::uint64_t> kept;
    } cases[] = {
        {4, 4, {0, 1, 2, 3}},
        // Five samples over four: the odd ones go, the last is even.
        {4, 5, {0, 2, 4}},
        // Six over five: the last, odd, stays.
        {5, 6, {0, 2, 4, 5}},
        // Thinned again: [0 2 4 5 6] -> [0 4 6], then [0 4 6 7 8] -> [0 6 8].
        {4, 9, {0, 6, 8}},
        // At a bound of 3, four samples keep three: one goes at every add.
        {3, 7, {0, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("at most " + std::to_string(c.most) + ", " + std::to_string(c.added) + " added");
        ObservedSeries series(c.most);
        // Starts the series for a lattice of 1000 cells that counts clusters.
        series.restart(1000, true);
        for (std::uint64_t step = 0; step < c.added; ++step)
            series.add(step, valuesAt(step));
        EXPECT_EQ(series.steps(), c.kept);
        ASSERT_EQ(series.size(), c.kept.size());
        for (std::size_t k = 0; k < series.size(); ++k) {
            const ObservedValues expected = valuesAt(c.kept[k]);
            const ObservedValues kept = series.values(k);
            // Both the column accessors and values(k) are checked, so every field must stay with
            // its step through thinning, bit for bit as added.
            EXPECT_EQ(series.onesFractions()[k], expected.onesFraction);
            EXPECT_EQ(series.activeBonds()[k], expected.activeBonds);
            EXPECT_EQ(kept.onesFraction, expected.onesFraction);
            EXPECT_EQ(kept.activeBonds, expected.activeBonds);
            EXPECT_EQ(kept.clusters, expected.clusters);
            EXPECT_EQ(kept.largestCluster, expected.largestCluster);
            EXPECT_EQ(kept.persistence, expected.persistence);
            EXPECT_EQ(kept.autocorrelation, expected.autocorrelation);
        }
    }
}

TEST(ObservedSeries, ALongRunStaysWithinTheBoundAndSpansItsWholeTime)
{
    // Default bound, kMostSamples. Samples come at steps 0, 1000, and so on up to 999,999,000.
    ObservedSeries series;
    series.restart(400, true);
    constexpr std::uint64_t kSamples = 1000000;
    std::size_t largest = 0;
    for (std::uint64_t step = 0; step < kSamples; ++step) {
        series.add(step * 1000, valuesAt(step));
        largest = std::max(largest, series.size());
    }
    // The largest size seen equals the bound, so it is reached but never passed; after thinning,
    // more than a quarter of it remains.
    EXPECT_EQ(largest, ObservedSeries::kMostSamples);
    EXPECT_GT(series.size(), ObservedSeries::kMostSamples / 4);
    EXPECT_EQ(series.steps().front(), 0u);
    // The first and last steps show that the series still spans the whole run.
    EXPECT_EQ(series.steps().back(), (kSamples - 1) * 1000);
    for (std::size_t k = 1; k < series.size(); ++k)
        ASSERT_GT(series.steps()[k], series.steps()[k - 1]) << k;
}

TEST(ObservedSeries, RestartEmptiesItAndKeepsTheLatticeItIsFor)
{
    ObservedSeries series(4);
    series.restart(400, true);
    for (std::uint64_t step = 0; step < 7; ++step)
        series.add(step, valuesAt(step));
    // A new cell count without clusters; the seven earlier samples go.
    series.restart(90000, false);
    EXPECT_TRUE(series.empty());
    EXPECT_EQ(series.cellCount(), 90000u);
    EXPECT_FALSE(series.countsClusters());
    series.add(5, valuesAt(5));
    // Only the sample added after restart is there.
    EXPECT_EQ(series.steps(), std::vector<std::uint64_t>{5});
}
