// Persuasion steps per second, the site choice included, on square lattices
// filled at random with P = 0.5: the stepping engine, and beside it the plain
// loop of the main loop's steps that it replaces. The engine gives exactly the
// plain loop's results, so from the same fill and seed both walk the same
// sequence of lattices; each runs a fixed number of steps per size so that
// both see the same lattices and the comparison is fair. The engine that
// keeps the observables runs beside the engine alone in the same way, and
// the count of clusters on a lattice filled at random (its most runs).
#include <benchmark/benchmark.h>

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

// The engine alone, or keeping the observables of its lattice.
template <typename Sites, typename Generator, bool Observe = false, bool Coarsened = false,
          Boundary Edges = Boundary::Open>
void engineSteps(benchmark::State& state)
{
    const auto side = static_cast<std::uint32_t>(state.range(0));
    RandomLattice<Generator> random(side);
    const StepEngine engine(random.lattice.cells, side, side, kAlwaysPersuades, kSiteChoice<Sites>, Edges);
    if (Coarsened)
        engine.run(kCoarseningSweeps * side * side, random.generator);
    std::optional<LatticeObservables> observed;
    if (Observe)
        observed.emplace(random.lattice.cells, side, side);
    for (auto _ : state) {
        if constexpr (Observe)
            engine.run(kStepsPerIteration, random.generator, *observed);
        else
            engine.run(kStepsPerIteration, random.generator);
    }
    benchmark::DoNotOptimize(random.lattice.cells[0][0]);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStepsPerIteration));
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
    benchmark::RegisterBenchmark(engineName, engineSteps<Sites, Generator>)->Arg(c.side)->Iterations(iterations);
    benchmark::RegisterBenchmark(plainName, plainSteps<Sites, Generator>)->Arg(c.side)->Iterations(iterations);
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
                                     engineSteps<OriginalSites, OriginalGenerator, false, false, Boundary::Periodic>)
            ->Arg(c.side)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(kPeriodicEngineStepsPcg64Uniform,
                                     engineSteps<UniformSites, Pcg64Generator, false, false, Boundary::Periodic>)
            ->Arg(c.side)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(kObservedEngineSteps, engineSteps<OriginalSites, OriginalGenerator, true>)
            ->Arg(c.side)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(kObservedEngineStepsPcg64Uniform, engineSteps<UniformSites, Pcg64Generator, true>)
            ->Arg(c.side)
            ->Iterations(iterations);
    }
    const auto coarsenedIterations = static_cast<benchmark::IterationCount>((1 << 24) / kStepsPerIteration);
    benchmark::RegisterBenchmark(kCoarsenedEngineSteps, engineSteps<OriginalSites, OriginalGenerator, false, true>)
        ->Arg(4000)
        ->Iterations(coarsenedIterations);
    benchmark::RegisterBenchmark(kCoarsenedObservedEngineSteps, engineSteps<OriginalSites, OriginalGenerator, true, true>)
        ->Arg(4000)
        ->Iterations(coarsenedIterations);
    benchmark::RegisterBenchmark("clusters/count", clusterCounts)->Arg(4000)->Unit(benchmark::kMillisecond);
    return 0;
}

const int registered = registerSteppingBenchmarks();

}  // namespace
