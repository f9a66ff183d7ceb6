// Persuasion steps per second of the engine on a lattice of one bit per cell
// (BitEngine) and of the byte engine (StepEngine), beside the byte engine's
// plain loop as it stood before the bit engine (BaselineEngine), on square
// lattices filled at random with P = 0.5. All start from the same fill and
// seed and take the same number of steps, so they go through the same
// lattices; the lattice's bytes are a counter.
#include <benchmark/benchmark.h>

#include <type_traits>
#include <vector>

#include "bench/baselineengine.h"
#include "bench/comparisons.h"
#include "model/bitengine.h"
#include "model/engine.h"
#include "model/pcg64generator.h"

namespace {

constexpr std::uint64_t kStepsPerIteration = 1 << 16;

struct SteppingCase {
    std::uint32_t side;
    std::uint64_t steps;
};
// Long enough for a steady rate. The largest lattice, 2^32 cells, takes
// 4.3 GB at a byte per cell and 537 MB at a bit.
constexpr SteppingCase kCases[] = {
    {20, 1 << 24}, {400, 1 << 25}, {4000, 1 << 24}, {16384, 1 << 24}, {65536, 1 << 24}};

template <typename Sites>
constexpr SiteChoice kSiteChoice = std::is_same_v<Sites, UniformSites> ? SiteChoice::Uniform : SiteChoice::Original;

template <typename Generator, typename Engine>
void runSteps(benchmark::State& state, const Engine& engine, Generator& generator, std::uint64_t latticeBytes)
{
    for (auto _ : state)
        engine.run(kStepsPerIteration, generator);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kStepsPerIteration));
    state.counters["lattice_bytes"] = static_cast<double>(latticeBytes);
}

// A square lattice of one byte per cell of any side, past the bounds of
// createLattice, as the baseline's lattice: its columns one after another.
struct ByteLattice {
    explicit ByteLattice(std::uint32_t side) : bytes(std::size_t(side) * side), columns(side)
    {
        for (std::uint32_t i = 0; i < side; ++i)
            columns[i] = &bytes[std::size_t(i) * side];
        cells = columns.data();
    }
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t*> columns;
    Lattice cells;
};

enum class Stepping { Bits, Bytes, Baseline };

template <typename Sites, typename Generator, Stepping Engine>
void steps(benchmark::State& state)
{
    const auto side = static_cast<std::uint32_t>(state.range(0));
    ByteLattice lattice(side);
    Generator generator(kGeneratorStart);
    randomFill(lattice.cells, side, side, 0.5f, generator);
    if constexpr (Engine == Stepping::Bits) {
        BitLattice bits(side, side);
        bits.load(lattice.cells);
        const BitEngine engine(bits, kAlwaysPersuades, kSiteChoice<Sites>);
        runSteps(state, engine, generator, BitLattice::bytesFor(side, side));
        benchmark::DoNotOptimize(bits.words()[0]);
    } else if constexpr (Engine == Stepping::Bytes) {
        const StepEngine engine(lattice.cells, side, side, kAlwaysPersuades, kSiteChoice<Sites>);
        runSteps(state, engine, generator, lattice.bytes.size());
        benchmark::DoNotOptimize(lattice.cells[0][0]);
    } else {
        const BaselineEngine engine(lattice.cells, side, side, kAlwaysPersuades, kSiteChoice<Sites>);
        runSteps(state, engine, generator, lattice.bytes.size());
        benchmark::DoNotOptimize(lattice.cells[0][0]);
    }
}

template <typename Sites, typename Generator>
void registerThree(const SteppingCase& c, const char* bitName, const char* byteName, const char* baselineName)
{
    const auto iterations = static_cast<benchmark::IterationCount>(c.steps / kStepsPerIteration);
    const auto add = [&](const char* name, void (*run)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, run)->Arg(c.side)->Iterations(iterations);
    };
    add(bitName, steps<Sites, Generator, Stepping::Bits>);
    add(byteName, steps<Sites, Generator, Stepping::Bytes>);
    add(baselineName, steps<Sites, Generator, Stepping::Baseline>);
}

int registerBitEngineBenchmarks()
{
    for (const SteppingCase& c : kCases) {
        registerThree<OriginalSites, OriginalGenerator>(c, kBitEngineSteps, kByteEngineSteps, kBaselineEngineSteps);
        registerThree<UniformSites, Pcg64Generator>(c, kBitEngineStepsPcg64Uniform, kByteEngineStepsPcg64Uniform,
                                                    kBaselineEngineStepsPcg64Uniform);
    }
    return 0;
}

const int registered = registerBitEngineBenchmarks();

}  // namespace
