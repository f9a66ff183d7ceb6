#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/statistics.h"

// How a run ended: every cell holding 1, every cell holding 0, still mixed
// after the most steps it could take, or caught in a cycle that never ends
// (see replicarun.h).
enum class Consensus { Ones, Zeros, None, Cycle };

// How a run on cellCount cells ended with `ones` cells holding 1, or in a cycle.
Consensus consensusOf(std::uint64_t ones, std::uint64_t cellCount, bool cycled);

// The column of a result row: "1", "0", "none" or "cycle".
const char* consensusText(Consensus consensus);

// The consensus such a column names; false for any other text.
bool consensusOfText(std::string_view text, Consensus& consensus);

// The runs of one sweep point, tallied as they finish.
struct PointTally {
    std::uint64_t ones = 0;
    std::uint64_t zeros = 0;
    std::uint64_t unfinished = 0;
    std::uint64_t cycles = 0;
    // The steps of the runs that reached a consensus.
    std::vector<std::uint64_t> consensusSteps;

    void add(Consensus consensus, std::uint64_t steps);
};

extern const char* const kSummaryHeader;

// The summary of a point as numbers: the counts (runs counts the cycles too)
// and, when some run reached a consensus (decided), the exit probability
// ones / (ones + zeros) with its 95 % Wilson interval, and the spread of the
// consensus steps with their mean over cellCount (the time per site).
struct PointSummary {
    std::uint64_t runs = 0;
    std::uint64_t ones = 0;
    std::uint64_t zeros = 0;
    std::uint64_t unfinished = 0;
    bool decided = false;
    double exitProbability = 0;
    Interval interval;
    Spread steps;
    double timePerSiteMean = 0;
};

PointSummary pointSummaryOf(const PointTally& tally, std::uint64_t cellCount);

// The summary row of a point, after its leading columns (width, height, p1,
// belief): pointSummaryOf's counts (the caller puts the cycles in a column of
// their own), exit probability, interval, mean, median, 10th and 90th
// percentile of the consensus steps and time per site. A value with no run
// to stand on (no consensus at all) is left empty.
std::string summaryRow(const std::string& pointColumns, const PointTally& tally, std::uint64_t cellCount);
