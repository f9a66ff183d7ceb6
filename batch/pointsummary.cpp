/*
 * Turns how each run ended into the columns of summary.csv. consensusOf classes a run from its
 * count of ones, PointTally gathers a point's runs, and summaryRow formats the derived
 * PointSummary after the point's own columns. consensusText and consensusOfText map each ending to
 * and from its column text.
 */
#include "batch/pointsummary.h"

#include "batch/numbertext.h"

const char* const kSummaryHeader =
    "width,height,p1,belief,runs,ones,zeros,unfinished,exit_probability,ci_low,ci_high,steps_mean,steps_median,"
    "steps_p10,steps_p90,time_per_site_mean";

Consensus consensusOf(std::uint64_t ones, std::uint64_t cellCount, bool cycled)
{
    if (cycled)
        return Consensus::Cycle;
    // A cycle takes precedence over the count. With cellCount 0 and no ones the result is Zeros,
    // because that test comes first.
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

bool consensusOfText(std::string_view text, Consensus& consensus)
{
    for (const Consensus each : {Consensus::Ones, Consensus::Zeros, Consensus::None, Consensus::Cycle})
        if (text == consensusText(each)) {
            consensus = each;
            return true;
        }
    return false;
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
        // Unfinished and cycling runs return before their steps are kept, so the step spread
        // covers only runs that reached a consensus.
        return;
    case Consensus::Cycle:
        ++cycles;
        return;
    }
    consensusSteps.push_back(steps);
}

PointSummary pointSummaryOf(const PointTally& tally, std::uint64_t cellCount)
{
    PointSummary summary;
    const std::uint64_t decided = tally.ones + tally.zeros;
    summary.runs = decided + tally.unfinished + tally.cycles;
    summary.ones = tally.ones;
    summary.zeros = tally.zeros;
    summary.unfinished = tally.unfinished;
    summary.decided = decided > 0;
    if (!summary.decided)
        return summary;
    // Example: 30 ones and 10 zeros give 0.75. Unfinished runs and cycles count in runs but not
    // here.
    summary.exitProbability = double(tally.ones) / double(decided);
    summary.interval = wilsonInterval(tally.ones, decided);
    summary.steps = spreadOf(tally.consensusSteps);
    summary.timePerSiteMean = summary.steps.mean / double(cellCount);
    return summary;
}

std::string summaryRow(const std::string& pointColumns, const PointTally& tally, std::uint64_t cellCount)
{
    const PointSummary summary = pointSummaryOf(tally, cellCount);
    std::string row = pointColumns + "," + std::to_string(summary.runs) + "," + std::to_string(summary.ones) + "," +
                      std::to_string(summary.zeros) + "," + std::to_string(summary.unfinished);
    if (!summary.decided)
        return row + ",,,,,,,,";
    for (const double value : {summary.exitProbability, summary.interval.low, summary.interval.high,
                               summary.steps.mean, summary.steps.median, summary.steps.p10, summary.steps.p90,
                               summary.timePerSiteMean})
        row += "," + significantText(value);
    return row;
}
