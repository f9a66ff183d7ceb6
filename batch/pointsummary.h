#pragma once
#include <cstdint>
#include <string>
#include <vector>

// How a run ended: every cell holding 1, every cell holding 0, still mixed
// after the most steps it could take, or caught in a cycle that never ends
// (see replicarun.h).
enum class Consensus { Ones, Zeros, None, Cycle };

// How a run on cellCount cells ended with `ones` cells holding 1, or in a cycle.
Consensus consensusOf(std::uint64_t ones, std::uint64_t cellCount, bool cycled);

// The column of a result row: "1", "0", "none" or "cycle".
const char* consensusText(Consensus consensus);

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

// The summary row of a point, after its leading columns (width, height, p1,
// belief): the counts (runs counts the cycles too, which the caller puts in a
// column of their own), the exit probability ones / (ones + zeros) with its
// 95 % Wilson interval, and the mean, median, 10th and 90th percentile of the
// consensus steps, then the mean over cellCount (the time per site). A value
// with no run to stand on (no consensus at all) is left empty.
std::string summaryRow(const std::string& pointColumns, const PointTally& tally, std::uint64_t cellCount);
