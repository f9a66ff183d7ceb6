#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>

// The console report, followed by how many times faster the stepping engine
// is than the plain loop on each lattice size, from the best rate of each.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only.
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    // Best steps per second by benchmark name and lattice size.
    std::map<std::pair<std::string, std::string>, double> bestRates_;
};
