#pragma once
#include <cstdint>
#include <vector>

// The normal quantile of a two-sided 95 % interval.
constexpr double kWilsonZ95 = 1.959964;

struct Interval {
    double low = 0;
    double high = 0;
};

// The Wilson score interval of a proportion: successes out of trials, with
// the normal quantile z. trials must be above 0.
Interval wilsonInterval(std::uint64_t successes, std::uint64_t trials, double z = kWilsonZ95);

// The q-quantile (0 <= q <= 1) of values sorted ascending, interpolated
// linearly between the two nearest ranks at position q x (n - 1), as R's and
// NumPy's default does. values must not be empty.
double quantile(const std::vector<std::uint64_t>& sorted, double q);

struct Spread {
    double mean = 0;
    double median = 0;
    double p10 = 0;
    double p90 = 0;
};

// The mean, median and 10th and 90th percentiles of values (not empty).
Spread spreadOf(std::vector<std::uint64_t> values);
