#include "bench/ratioreporter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "bench/steppingnames.h"

RatioReporter::RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const auto rate = run.counters.find("items_per_second");
        if (run.error_occurred || run.run_type != Run::RT_Iteration || rate == run.counters.end())
            continue;
        double& best = bestRates_[{run.run_name.function_name, run.run_name.args}];
        best = std::max(best, rate->second.value);
    }
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    for (const auto& [key, engineRate] : bestRates_) {
        if (key.first != kEngineSteps)
            continue;
        const auto plain = bestRates_.find({kPlainSteps, key.second});
        if (plain == bestRates_.end() || plain->second <= 0)
            continue;
        std::printf("engine / plain loop on %s x %s: %.1fM / %.1fM steps/s = %.2f times\n", key.second.c_str(),
                    key.second.c_str(), engineRate / 1e6, plain->second / 1e6, engineRate / plain->second);
    }
}
