// Persuasion steps per second, the site choice included, on square lattices
// filled at random with P = 0.5: the stepping engine, and beside it the plain
// loop of the main loop's steps that it replaces. The engine gives exactly the
// plain loop's results, so from the same fill and seed both walk the same
// sequence of lattices; each runs a fixed number of steps per size so that
// both see the same lattices and the comparison is fair.
#include <benchmark/benchmark.h>

#include "bench/steppingnames.h"
#include "model/engine.h"
#include "model/sitechoice.h"

namespace {

constexpr std::uint64_t kStepsPerIteration = 1 << 16;

struct SteppingCase {
    std::uint32_t side;
    std::uint64_t steps;
};
// Long enough for a steady rate; the plain loop takes about a second on each.
constexpr SteppingCase kCases[] = {{20, 1 << 24}, {400, 1 << 25}, {4000, 1 << 23}};

class RandomLattice {
public:
    explicit RandomLattice(std::uint32_t side) : side_(side), cells_(createLattice(side, side, 0))
    {
        fillRandom(cells_, side, side, 0.5f, generatorState_);
    }
    ~RandomLattice() { destroyLattice(cells_); }
    RandomLattice(const RandomLattice&) = delete;
    RandomLattice& operator=(const RandomLattice&) = delete;

    std::uint32_t side() const { return side_; }
    Lattice cells() const { return cells_; }
    std::uint32_t& generatorState() { return generatorState_; }

private:
    std::uint32_t side_;
    Lattice cells_;
    std::uint32_t generatorState_ = 1;
};

void engineSteps(benchmark::State& state)
{
    RandomLattice lattice(static_cast<std::uint32_t>(state.range(0)));
    const StepEngine engine(lattice.cells(), lattice.side(), lattice.side());
    for (auto _ : state)
        engine.run(kStepsPerIteration, lattice.generatorState());
    benchmark::DoNotOptimize(lattice.cells()[0][0]);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStepsPerIteration));
}

void plainSteps(benchmark::State& state)
{
    RandomLattice lattice(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state)
        for (std::uint64_t k = 0; k < kStepsPerIteration; ++k)
            stepAtRandomSite(lattice.cells(), lattice.side(), lattice.side(), lattice.generatorState());
    benchmark::DoNotOptimize(lattice.cells()[0][0]);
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
