#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

// The console report, followed by how many times faster each benchmark of
// kComparisons is than its baseline on each size, from the best rate of each.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only.
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    // Best rate by benchmark name and argument.
    std::map<std::pair<std::string, std::string>, double> bestRates_;
};
