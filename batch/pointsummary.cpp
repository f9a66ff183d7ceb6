#include "batch/pointsummary.h"

#include "batch/numbertext.h"
#include "batch/statistics.h"

const char* const kSummaryHeader =
    "width,height,p1,belief,runs,ones,zeros,unfinished,exit_probability,ci_low,ci_high,steps_mean,steps_median,"
    "steps_p10,steps_p90,time_per_site_mean";

Consensus consensusOf(std::uint64_t ones, std::uint64_t cellCount, bool cycled)
{
    if (cycled)
        return Consensus::Cycle;
    return ones == 0 ? Consensus::Zeros : ones == cellCount ? Consensus::Ones : Consensus::None;
}

const char* consensusText(Consensus consensus)
{
    switch (consensus) {
    case Consensus::Ones:
        return "1";
    case Consensus::Zeros:
        return "0";
    case Consensus::Cycle:
        return "cycle";
    case Consensus::None:
        break;
    }
    return "none";
}

void PointTally::add(Consensus consensus, std::uint64_t steps)
{
    switch (consensus) {
    case Consensus::Ones:
        ++ones;
        break;
    case Consensus::Zeros:
        ++zeros;
        break;
    case Consensus::None:
        ++unfinished;
        return;
    case Consensus::Cycle:
        ++cycles;
        return;
    }
    consensusSteps.push_back(steps);
}

std::string summaryRow(const std::string& pointColumns, const PointTally& tally, std::uint64_t cellCount)
{
    const std::uint64_t decided = tally.ones + tally.zeros;
    std::string row = pointColumns + "," + std::to_string(decided + tally.unfinished + tally.cycles) + "," +
                      std::to_string(tally.ones) + "," + std::to_string(tally.zeros) + "," +
                      std::to_string(tally.unfinished);
    if (decided == 0)
        return row + ",,,,,,,,";
    const Interval interval = wilsonInterval(tally.ones, decided);
    const Spread steps = spreadOf(tally.consensusSteps);
    for (const double value : {double(tally.ones) / double(decided), interval.low, interval.high, steps.mean,
                               steps.median, steps.p10, steps.p90, steps.mean / double(cellCount)})
        row += "," + significantText(value);
    return row;
}
