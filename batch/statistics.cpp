/*
 * Computes the Wilson score interval of a proportion and the mean, median and 10th and 90th
 * percentiles of counts. spreadOf sorts its own copy of the values first, because quantile reads
 * ranks straight from a sorted vector.
 */
#include "batch/statistics.h"

#include <algorithm>
#include <cmath>

Interval wilsonInterval(std::uint64_t successes, std::uint64_t trials, double z)
{
    const double n = double(trials);
    const double share = double(successes) / n;
    const double z2 = z * z;
    const double scale = 1 + z2 / n;
    const double centre = (share + z2 / (2 * n)) / scale;
    const double half = z / scale * std::sqrt(share * (1 - share) / n + z2 / (4 * n * n));
    // At 0 or all successes the bound is exactly 0 or 1, not a rounding away.
    return {successes == 0 ? 0.0 : centre - half, successes == trials ? 1.0 : centre + half};
}

double quantile(const std::vector<std::uint64_t>& sorted, double q)
{
    // With 5 values and q = 0.9, position is 3.6, so the result is sorted[3] + 0.6 × (sorted[4] −
    // sorted[3]).
    const double position = q * double(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(std::floor(position));
    // At q = 1, below is already the last rank, and this keeps above from going past it.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = position - double(below);
    return double(sorted[below]) + fraction * (double(sorted[above]) - double(sorted[below]));
}

Spread spreadOf(std::vector<std::uint64_t> values)
{
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (const std::uint64_t value : values)
        sum += double(value);
    return {sum / double(values.size()), quantile(values, 0.5), quantile(values, 0.1), quantile(values, 0.9)};
}
