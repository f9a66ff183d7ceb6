// How a sweep's runs share the cores: the same small sweep on 1 and on 2
// threads, in runs per second of wall-clock time.
#include <benchmark/benchmark.h>

#include <atomic>

#include "batch/sweep.h"
#include "batch/mpifarm.h"

namespace {

void BM_SweepRuns(benchmark::State& state)
{
    SweepOptions options;
    options.sizes = {{40, 40}};
    options.probabilities = {{"0.4", 0.4}, {"0.5", 0.5}, {"0.6", 0.6}};
    options.replicas = 8;
    options.maxSteps = 100000000;
    const SweepPlan plan = sweepPlanOf(options);
    const unsigned threads = static_cast<unsigned>(state.range(0));
    std::atomic<std::uint64_t> steps{0};
    for (auto _ : state)
        farmRuns(
            plan.runCount(), threads,
            [&](std::uint64_t k) { return sweepRunRow(plan, computeSweepRun(plan, k, steps)); },
            [](std::uint64_t, const std::string& row) { benchmark::DoNotOptimize(row); });
    state.counters["runs"] = benchmark::Counter(double(plan.runCount()), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_SweepRuns)->ArgName("threads")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
