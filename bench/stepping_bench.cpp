// Persuasion steps per second, the site choice included, on square lattices
// filled at random with P = 0.5: the stepping engine, and beside it the plain
// loop of the main loop's steps that it replaces. The engine gives exactly the
// plain loop's results, so from the same fill and seed both walk the same
// sequence of lattices; each runs a fixed number of steps per size so that
// both see the same lattices and the comparison is fair. The engine that
// keeps the observables runs beside the engine alone in the same way, and
// the count of clusters on a lattice filled at random (its most runs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <type_traits>

#include "bench/comparisons.h"
#include "model/engine.h"
#include "model/observables.h"
#include "model/ownedlattice.h"
#include "model/pcg64generator.h"
#include "model/sitechoice.h"

namespace {

constexpr std::uint64_t kStepsPerIteration = 1 << 16;

struct SteppingCase {
    std::uint32_t side;
    std::uint64_t steps;
};
// Long enough for a steady rate; the plain loop takes about a second on each.
constexpr SteppingCase kCases[] = {{20, 1 << 24}, {400, 1 << 25}, {4000, 1 << 23}};

// A square lattice filled at random with P = 0.5, and the generator as the fill left it.
template <typename Generator>
struct RandomLattice {
    explicit RandomLattice(std::uint32_t side) : lattice(side, side)
    {
        randomFill(lattice.cells, side, side, 0.5f, generator);
    }

    OwnedLattice lattice;
    Generator generator{kGeneratorStart};
};

template <typename Sites>
constexpr SiteChoice kSiteChoice = std::is_same_v<Sites, UniformSites> ? SiteChoice::Uniform : SiteChoice::Original;

// The steps of a run of a lattice after the first few sweeps, when its
// domains have formed: the 4000 x 4000 cases measure its first half sweep
// otherwise, when nearly every agreeing pair changes cells.
constexpr std::uint64_t kCoarseningSweeps = 4;

// Steps per call of the short-call benchmarks: few beside the lattice's
// cells, as in the desktop program's frames, so that the observing engine
// follows every change.
constexpr std::uint64_t kShortCallSteps = 1 << 12;

// The engine alone, or keeping the observables of its lattice, in calls of
// stepsPerCall steps; each observing call's counts are a sample's, finished
// when it returns.
template <typename Sites, typename Generator, bool Observe = false, bool Coarsened = false,
          Boundary Edges = Boundary::Open>
void engineSteps(benchmark::State& state, std::uint64_t stepsPerCall)
{
    const auto side = static_cast<std::uint32_t>(state.range(0));
    RandomLattice<Generator> random(side);
    const StepEngine engine(random.lattice.cells, side, side, kAlwaysPersuades, kSiteChoice<Sites>, Edges);
    if (Coarsened)
        engine.run(kCoarseningSweeps * side * side, random.generator);
    std::optional<LatticeObservables> observed;
    if (Observe)
        observed.emplace(random.lattice.cells, side, side, Edges);
    for (auto _ : state) {
        if constexpr (Observe) {
            engine.run(stepsPerCall, random.generator, *observed);
            benchmark::DoNotOptimize(observed->counts());
        } else {
            engine.run(stepsPerCall, random.generator);
        }
    }
    benchmark::DoNotOptimize(random.lattice.cells[0][0]);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * stepsPerCall));
}

void clusterCounts(benchmark::State& state)
{
    const auto side = static_cast<std::uint32_t>(state.range(0));
    RandomLattice<OriginalGenerator> random(side);
    // As a run's samples count: with the memory of the counts before.
    ClusterCounter counter;
    counter.count(random.lattice.cells, side, side);
    for (auto _ : state)
        benchmark::DoNotOptimize(counter.count(random.lattice.cells, side, side));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

template <typename Sites, typename Generator>
void plainSteps(benchmark::State& state)
{
    const auto side = static_cast<std::uint32_t>(state.range(0));
    RandomLattice<Generator> random(side);
    for (auto _ : state)
        for (std::uint64_t k = 0; k < kStepsPerIteration; ++k)
            stepAtRandomSite<Sites>(random.lattice.cells, side, side, random.generator, kAlwaysPersuades);
    benchmark::DoNotOptimize(random.lattice.cells[0][0]);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStepsPerIteration));
}

// The engine and the plain loop for one generator and site choice.
template <typename Sites, typename Generator>
void registerPair(const SteppingCase& c, const char* engineName, const char* plainName)
{
    const auto iterations = static_cast<benchmark::IterationCount>(c.steps / kStepsPerIteration);
    benchmark::RegisterBenchmark(engineName, engineSteps<Sites, Generator>, kStepsPerIteration)
        ->Arg(c.side)
        ->Iterations(iterations);
    benchmark::RegisterBenchmark(plainName, plainSteps<Sites, Generator>)->Arg(c.side)->Iterations(iterations);
}

// The engine keeping the observables beside the engine alone: between
// samples 16 sweeps apart (as the late times of a logarithmic --observe
// range: the cost of the steps themselves, with little of the count at
// their end), a sweep apart (a step per cell) and a sixteenth of a sweep
// apart (which counts at the end on 4000 x 4000, and follows every change on
// 400 x 400), over as many steps as kObservedSweeps sweeps or a call; and in
// short calls.
// Given names for them, the same observing on periodic edges beside them.
constexpr std::uint64_t kObservedSweeps = 4;

template <typename Sites, typename Generator>
void registerObservedPair(const SteppingCase& c, const char* sampledObserved, const char* sampled,
                          const char* shortObserved, const char* shortPlain, const char* sampledPeriodic = nullptr,
                          const char* shortPeriodic = nullptr)
{
    constexpr auto periodicObserved = engineSteps<Sites, Generator, true, false, Boundary::Periodic>;
    const std::uint64_t cells = std::uint64_t(c.side) * c.side;
    for (const std::uint64_t stepsPerCall : {16 * cells, cells, cells / 16}) {
        // At least the steps of the other benchmarks of the size, for a steady rate.
        const std::uint64_t steps = std::max({kObservedSweeps * cells, c.steps, stepsPerCall});
        const auto iterations = static_cast<benchmark::IterationCount>(steps / stepsPerCall);
        const auto args = {std::int64_t(c.side), std::int64_t(stepsPerCall)};
        benchmark::RegisterBenchmark(sampledObserved, engineSteps<Sites, Generator, true>, stepsPerCall)
            ->Args(args)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(sampled, engineSteps<Sites, Generator>, stepsPerCall)
            ->Args(args)
            ->Iterations(iterations);
        if (sampledPeriodic)
            benchmark::RegisterBenchmark(sampledPeriodic, periodicObserved, stepsPerCall)
                ->Args(args)
                ->Iterations(iterations);
    }
    const auto iterations = static_cast<benchmark::IterationCount>(c.steps / kShortCallSteps);
    benchmark::RegisterBenchmark(shortObserved, engineSteps<Sites, Generator, true>, kShortCallSteps)
        ->Arg(c.side)
        ->Iterations(iterations);
    benchmark::RegisterBenchmark(shortPlain, engineSteps<Sites, Generator>, kShortCallSteps)
        ->Arg(c.side)
        ->Iterations(iterations);
    if (shortPeriodic)
        benchmark::RegisterBenchmark(shortPeriodic, periodicObserved, kShortCallSteps)
            ->Arg(c.side)
            ->Iterations(iterations);
}

int registerSteppingBenchmarks()
{
    for (const SteppingCase& c : kCases) {
        registerPair<OriginalSites, OriginalGenerator>(c, kEngineSteps, kPlainSteps);
        registerPair<UniformSites, OriginalGenerator>(c, kEngineStepsOriginalUniform, kPlainStepsOriginalUniform);
        registerPair<OriginalSites, Pcg64Generator>(c, kEngineStepsPcg64Original, kPlainStepsPcg64Original);
        registerPair<UniformSites, Pcg64Generator>(c, kEngineStepsPcg64Uniform, kPlainStepsPcg64Uniform);
        if (c.side < 400)
            continue;
        const auto iterations = static_cast<benchmark::IterationCount>(c.steps / kStepsPerIteration);
        benchmark::RegisterBenchmark(kPeriodicEngineSteps,
                                     engineSteps<OriginalSites, OriginalGenerator, false, false, Boundary::Periodic>,
                                     kStepsPerIteration)
            ->Arg(c.side)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(kPeriodicEngineStepsPcg64Uniform,
                                     engineSteps<UniformSites, Pcg64Generator, false, false, Boundary::Periodic>,
                                     kStepsPerIteration)
            ->Arg(c.side)
            ->Iterations(iterations);
        registerObservedPair<OriginalSites, OriginalGenerator>(
            c, kSampledObservedEngineSteps, kSampledEngineSteps, kShortCallObservedEngineSteps, kShortCallEngineSteps,
            kSampledObservedPeriodicEngineSteps, kShortCallObservedPeriodicEngineSteps);
        registerObservedPair<UniformSites, Pcg64Generator>(
            c, kSampledObservedEngineStepsPcg64Uniform, kSampledEngineStepsPcg64Uniform,
            kShortCallObservedEngineStepsPcg64Uniform, kShortCallEngineStepsPcg64Uniform);
        registerObservedPair<OriginalSites, Pcg64Generator>(
            c, kSampledObservedEngineStepsPcg64Original, kSampledEngineStepsPcg64Original,
            kShortCallObservedEngineStepsPcg64Original, kShortCallEngineStepsPcg64Original);
    }
    const auto coarsenedIterations = static_cast<benchmark::IterationCount>((1 << 24) / kShortCallSteps);
    benchmark::RegisterBenchmark(kCoarsenedEngineSteps, engineSteps<OriginalSites, OriginalGenerator, false, true>,
                                 kShortCallSteps)
        ->Arg(4000)
        ->Iterations(coarsenedIterations);
    benchmark::RegisterBenchmark(kCoarsenedObservedEngineSteps, engineSteps<OriginalSites, OriginalGenerator, true, true>,
                                 kShortCallSteps)
        ->Arg(4000)
        ->Iterations(coarsenedIterations);
    benchmark::RegisterBenchmark("clusters/count", clusterCounts)->Arg(4000)->Unit(benchmark::kMillisecond);
    return 0;
}

const int registered = registerSteppingBenchmarks();

}  // namespace
