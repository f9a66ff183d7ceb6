/*
 * Prints the usual console table, then one ratio line per benchmark paired in kComparisons.
 * ReportRuns keeps, per function name and argument string, the best value of the pair's counter
 * over error-free iteration runs; Finalize divides each kept name's rate by its baseline's rate at
 * the same arguments.
 */
#include "bench/ratioreporter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "bench/comparisons.h"

namespace {

// Rates of a million or more print with one decimal and M, of a thousand or more with two decimals
// and k: 2345678 gives "2.3M" and 1500 gives "1.50k".
std::string shortRate(double rate)
{
    char text[32];
    if (rate >= 1e6)
        std::snprintf(text, sizeof text, "%.1fM", rate / 1e6);
    else if (rate >= 1e3)
        std::snprintf(text, sizeof text, "%.2fk", rate / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f", rate);
    return text;
}

}  // namespace

RatioReporter::RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred || run.run_type != Run::RT_Iteration)
            continue;
        for (const Comparison& comparison : kComparisons) {
            const std::string& name = run.run_name.function_name;
            const auto rate = run.counters.find(comparison.counter);
            if ((name != comparison.name && name != comparison.baseline) || rate == run.counters.end())
                continue;
            // The first lookup inserts 0, so max keeps the highest rate seen across repetitions.
            double& best = bestRates_[{name, run.run_name.args}];
            best = std::max(best, rate->second.value);
        }
    }
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    for (const Comparison& comparison : kComparisons)
        for (const auto& [key, rate] : bestRates_) {
            if (key.first != comparison.name)
                continue;
            const auto baseline = bestRates_.find({comparison.baseline, key.second});
            // A name with no baseline run at the same arguments, or with a zero baseline, prints
            // nothing, so there is no division by zero.
            if (baseline == bestRates_.end() || baseline->second <= 0)
                continue;
            // The arguments are the side, and for frames after steps the steps: "400" or "400/1".
            const std::string& args = key.second;
            const std::size_t slash = args.find('/');
            const std::string side = args.substr(0, slash);
            // For "400/1" this builds "400 x 400 after 1 steps".
            std::string size = side + " x " + side;
            if (slash != std::string::npos)
                size += " after " + args.substr(slash + 1) + " steps";
            const std::string where = args.empty() ? "" : " on " + size;
            std::printf("%s / %s%s: %s / %s %s = %.2f times\n", comparison.name, comparison.baseline,
                        where.c_str(), shortRate(rate).c_str(), shortRate(baseline->second).c_str(), comparison.unit,
                        rate / baseline->second);
        }
}
