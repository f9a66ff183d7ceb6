#include "batch/replicarun.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "batch/interruption.h"
#include "model/engine.h"
#include "model/pcg64generator.h"

namespace {

// Steps between two looks at the lattice when nothing else asks for one. A
// look costs a pass over the cells, so a chunk is at least as long as the
// lattice has cells.
constexpr std::uint64_t kChunkSteps = 65536;

class ReplicaLattice {
public:
    ReplicaLattice(Lattice cells, std::uint32_t width, std::uint32_t height)
        : first_(cells[0]), count_(std::size_t(width) * height)
    {
    }
    std::size_t count() const { return count_; }
    std::uint64_t ones() const { return static_cast<std::uint64_t>(std::count(first_, first_ + count_, 1)); }
    bool uniform(std::uint64_t ones) const { return ones == 0 || ones == count_; }
    void saveTo(std::vector<std::uint8_t>& copy) const { copy.assign(first_, first_ + count_); }
    void restoreFrom(const std::vector<std::uint8_t>& copy) const { std::memcpy(first_, copy.data(), count_); }

private:
    std::uint8_t* first_;
    std::size_t count_;
};

// The lattice became uniform within the `steps` steps just taken, and was
// not before them; `before` and `stateBefore` hold the lattice and the
// generator from before those steps. Once uniform it stays so (a step on a
// uniform lattice changes nothing), so the first uniform step is found by
// halving. Leaves the lattice and the generator just after that step and
// returns how many of the steps it took.
template <typename Generator>
std::uint64_t rewindToConsensus(const StepEngine& engine, const ReplicaLattice& lattice, std::uint64_t steps,
                                std::vector<std::uint8_t>& before, Generator& stateBefore, Generator& generatorState)
{
    std::uint64_t mixed = 0;
    std::uint64_t uniform = steps;
    while (uniform - mixed > 1) {
        const std::uint64_t middle = mixed + (uniform - mixed) / 2;
        lattice.restoreFrom(before);
        generatorState = stateBefore;
        engine.run(middle - mixed, generatorState);
        if (lattice.uniform(lattice.ones())) {
            uniform = middle;
        } else {
            mixed = middle;
            lattice.saveTo(before);
            stateBefore = generatorState;
        }
    }
    lattice.restoreFrom(before);
    generatorState = stateBefore;
    engine.run(uniform - mixed, generatorState);
    return uniform;
}

}  // namespace

bool SampleSteps::due(std::uint64_t step) const
{
    return listed ? std::binary_search(listed->begin(), listed->end(), step) : step % every == 0;
}

std::uint64_t SampleSteps::after(std::uint64_t step) const
{
    if (!listed)
        return step + (every - step % every);
    const auto next = std::upper_bound(listed->begin(), listed->end(), step);
    return next == listed->end() ? ~std::uint64_t(0) : *next;
}

template <typename Generator>
RunOutcome runReplica(Lattice cells, std::uint32_t width, std::uint32_t height, Generator& generatorState,
                      float probBelief, const RunLimits& limits, const SampleSteps& samples, const SampleSink& sample,
                      std::atomic<std::uint64_t>& stepsDone, LatticeObservables* observed)
{
    const ReplicaLattice lattice(cells, width, height);
    const StepEngine engine(cells, width, height, probBelief, limits.sites);
    const std::uint64_t chunkSteps = std::max<std::uint64_t>(kChunkSteps, lattice.count());
    std::vector<std::uint8_t> before;
    Generator stateBefore = generatorState;

    RunOutcome outcome;
    outcome.ones = lattice.ones();
    const auto isOver = [&] {
        return outcome.steps >= limits.steps || (limits.untilConsensus && lattice.uniform(outcome.ones));
    };
    bool over = isOver();
    if (sample)
        sample(0, outcome.ones, over);
    while (!over) {
        if (stopRequested()) {
            outcome.stopped = true;
            return outcome;
        }
        std::uint64_t chunk = std::min(chunkSteps, limits.steps - outcome.steps);
        if (sample)
            chunk = std::min(chunk, samples.after(outcome.steps) - outcome.steps);
        if (limits.untilConsensus) {
            lattice.saveTo(before);
            stateBefore = generatorState;
        }
        if (observed)
            engine.run(chunk, generatorState, *observed);
        else
            engine.run(chunk, generatorState);
        outcome.ones = lattice.ones();
        // Rewound plainly: the lattice the observables follow is the same
        // uniform one at the consensus as at the end of the chunk.
        if (limits.untilConsensus && lattice.uniform(outcome.ones))
            chunk = rewindToConsensus(engine, lattice, chunk, before, stateBefore, generatorState);
        outcome.steps += chunk;
        stepsDone += chunk;
        over = isOver();
        if (sample && (over || samples.due(outcome.steps)))
            sample(outcome.steps, outcome.ones, over);
    }
    stepsDone += limits.steps - outcome.steps;
    return outcome;
}

template RunOutcome runReplica(Lattice, std::uint32_t, std::uint32_t, OriginalGenerator&, float, const RunLimits&,
                               const SampleSteps&, const SampleSink&, std::atomic<std::uint64_t>&,
                               LatticeObservables*);
template RunOutcome runReplica(Lattice, std::uint32_t, std::uint32_t, Pcg64Generator&, float, const RunLimits&,
                               const SampleSteps&, const SampleSink&, std::atomic<std::uint64_t>&,
                               LatticeObservables*);
