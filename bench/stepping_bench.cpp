// Persuasion steps per second, the site choice included, on square lattices
// filled at random with P = 0.5: the stepping engine, and beside it the plain
// loop of the main loop's steps that it replaces. The engine gives exactly the
// plain loop's results, so from the same fill and seed both walk the same
// sequence of lattices; each runs a fixed number of steps per size so that
// both see the same lattices and the comparison is fair.
#include <benchmark/benchmark.h>

#include "bench/comparisons.h"
#include "model/engine.h"
#include "model/ownedlattice.h"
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
struct RandomLattice {
    explicit RandomLattice(std::uint32_t side) : lattice(side, side)
    {
        randomFill(lattice.cells, side, side, 0.5f, generatorState);
    }

    OwnedLattice lattice;
    std::uint32_t generatorState = kGeneratorStart;
};

void engineSteps(benchmark::State& state)
{
    const auto side = static_cast<std::uint32_t>(state.range(0));
    RandomLattice random(side);
    const StepEngine engine(random.lattice.cells, side, side, kAlwaysPersuades);
    for (auto _ : state)
        engine.run(kStepsPerIteration, random.generatorState);
    benchmark::DoNotOptimize(random.lattice.cells[0][0]);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStepsPerIteration));
}

void plainSteps(benchmark::State& state)
{
    const auto side = static_cast<std::uint32_t>(state.range(0));
    RandomLattice random(side);
    for (auto _ : state)
        for (std::uint64_t k = 0; k < kStepsPerIteration; ++k)
            stepAtRandomSite(random.lattice.cells, side, side, random.generatorState, kAlwaysPersuades);
    benchmark::DoNotOptimize(random.lattice.cells[0][0]);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStepsPerIteration));
}

int registerSteppingBenchmarks()
{
    for (const SteppingCase& c : kCases) {
        const auto iterations = static_cast<benchmark::IterationCount>(c.steps / kStepsPerIteration);
        benchmark::RegisterBenchmark(kEngineSteps, engineSteps)->Arg(c.side)->Iterations(iterations);
        benchmark::RegisterBenchmark(kPlainSteps, plainSteps)->Arg(c.side)->Iterations(iterations);
    }
    return 0;
}

const int registered = registerSteppingBenchmarks();

}  // namespace
