#include "batch/replicarun.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "batch/checkpoint.h"
#include "batch/farmvalues.h"
#include "batch/interruption.h"
#include "model/bitengine.h"
#include "model/engine.h"
#include "model/pcg64generator.h"

namespace {

// Steps between two looks at the lattice when nothing else asks for one. A
// look costs a pass over the cells, so a chunk is at least as long as the
// lattice has cells.
constexpr std::uint64_t kChunkSteps = 65536;

// The run's lattice and what steps it: the cells with the stepping engine,
// or a copy of them at one bit per cell with the bit engine, written back
// into the cells when they are looked at (cells()), or a lattice of bits
// alone. Either way the lattice before a chunk can be kept and gone back to.
class ReplicaLattice {
public:
    ReplicaLattice(Lattice cells, std::uint32_t width, std::uint32_t height, float probBelief,
                   const RunLimits& limits, bool asBits)
        : cells_(cells), first_(cells[0]), count_(std::size_t(width) * height)
    {
        if (asBits) {
            ownBits_.emplace(width, height);
            ownBits_->load(cells);
            bits_ = &*ownBits_;
            bitEngine_.emplace(*bits_, probBelief, limits.sites, limits.boundary);
        } else {
            engine_.emplace(cells, width, height, probBelief, limits.sites, limits.boundary);
        }
    }
    ReplicaLattice(BitLattice& bits, float probBelief, const RunLimits& limits)
        : count_(std::size_t(bits.width()) * bits.height()), bits_(&bits)
    {
        bitEngine_.emplace(bits, probBelief, limits.sites, limits.boundary);
    }
    bool asBits() const { return bits_ != nullptr; }
    std::size_t count() const { return count_; }
    std::uint64_t ones() const
    {
        return bits_ ? bits_->ones() : static_cast<std::uint64_t>(std::count(first_, first_ + count_, 1));
    }
    bool uniform(std::uint64_t ones) const { return ones == 0 || ones == count_; }
    template <typename Generator>
    void run(std::uint64_t steps, Generator& generator)
    {
        if (bits_) {
            bitEngine_->run(steps, generator);
            cellsBehind_ = cells_ != nullptr;
        } else {
            engine_->run(steps, generator);
        }
    }
    // The same steps keeping the observables of the cells (never of bits).
    template <typename Generator>
    void run(std::uint64_t steps, Generator& generator, LatticeObservables& observed) const
    {
        engine_->run(steps, generator, observed);
    }
    void keepBefore()
    {
        if (bits_)
            wordsBefore_.assign(bits_->words(), bits_->words() + bits_->wordCount());
        else
            cellsBefore_.assign(first_, first_ + count_);
    }
    void backToBefore()
    {
        if (bits_)
            std::copy(wordsBefore_.begin(), wordsBefore_.end(), bits_->words());
        else
            std::memcpy(first_, cellsBefore_.data(), count_);
    }
    // The cells as the steps have left them (none on bits alone).
    Lattice cells()
    {
        if (cellsBehind_) {
            bits_->store(cells_);
            cellsBehind_ = false;
        }
        return cells_;
    }
    // The cells one bit each, column by column as the byte lattice holds
    // them, whichever of the two the run steps.
    std::vector<std::uint64_t> packed()
    {
        std::vector<std::uint64_t> packedBits((count_ + 63) / 64);
        if (!cells_) {
            const std::uint32_t height = bits_->height();
            for (std::size_t k = 0; k < count_; ++k)
                packedBits[k / 64] |= std::uint64_t(bits_->cell(std::uint32_t(k / height), std::uint32_t(k % height)))
                                      << (k % 64);
            return packedBits;
        }
        cells();
        for (std::size_t k = 0; k < count_; ++k)
            packedBits[k / 64] |= std::uint64_t(first_[k] & 1) << (k % 64);
        return packedBits;
    }

private:
    Lattice cells_ = nullptr;
    std::uint8_t* first_ = nullptr;
    std::size_t count_;
    std::optional<StepEngine> engine_;
    std::optional<BitLattice> ownBits_;
    BitLattice* bits_ = nullptr;
    std::optional<BitEngine> bitEngine_;
    bool cellsBehind_ = false;
    std::vector<std::uint8_t> cellsBefore_;
    std::vector<std::uint64_t> wordsBefore_;
};

// A chunk this many times shorter than the lattice has cells is taken one
// step at a time, its count of ones kept by the cells each step can change,
// rather than by a pass over the lattice after the chunk (and a copy of it
// before, when the run looks for a consensus): a CSV line every step then
// costs what a step costs.
constexpr std::uint64_t kCountedChunkShare = 32;

// The indices along an axis of `length` within two of `at`, each once: cut
// off at the sides with open edges, taken round them with periodic ones.
struct AxisWindow {
    AxisWindow(std::uint32_t at, std::uint32_t length, Boundary boundary)
    {
        if (boundary == Boundary::Open || length <= 5) {
            const std::uint32_t first = boundary == Boundary::Open && at > 2 ? at - 2 : 0;
            const std::uint32_t last = boundary == Boundary::Open ? std::min(at + 2, length - 1) : length - 1;
            for (std::uint32_t k = first; k <= last; ++k)
                index[count++] = k;
        } else {
            for (std::uint32_t k = 0; k < 5; ++k)
                index[count++] = (at + length - 2 + k) % length;
        }
    }
    std::uint32_t index[5];
    std::uint32_t count = 0;
};

// Takes up to `steps` single steps, each exactly as the engine takes it,
// keeping `ones` by counting the 5 x 5 cells around the step's site (its
// pair's two 3 x 3 blocks lie within them) before and after it. Until a
// consensus it stops after the first step that leaves every cell alike.
// Returns the steps taken.
template <typename Sites, typename Generator>
std::uint64_t stepCountingWith(Lattice cells, std::uint32_t width, std::uint32_t height, Generator& generator,
                               float probBelief, Boundary boundary, std::uint64_t steps, bool untilConsensus,
                               std::uint64_t& ones)
{
    const std::uint64_t cellCount = std::uint64_t(width) * height;
    for (std::uint64_t taken = 1; taken <= steps; ++taken) {
        const StepSite site = drawStepSite<Sites>(width, height, generator, probBelief);
        if (!site.persuades)
            continue;
        const AxisWindow columns(site.i, width, boundary);
        const AxisWindow rows(site.j, height, boundary);
        const auto around = [&] {
            std::uint64_t count = 0;
            for (std::uint32_t c = 0; c < columns.count; ++c)
                for (std::uint32_t r = 0; r < rows.count; ++r)
                    count += cells[columns.index[c]][rows.index[r]];
            return count;
        };
        const std::uint64_t before = around();
        persuadeAt(cells, width, height, site.i, site.j, site.vertical, boundary);
        ones = ones + around() - before;
        if (untilConsensus && (ones == 0 || ones == cellCount))
            return taken;
    }
    return steps;
}

template <typename Generator>
std::uint64_t stepCounting(Lattice cells, std::uint32_t width, std::uint32_t height, Generator& generator,
                           float probBelief, const RunLimits& limits, std::uint64_t steps, std::uint64_t& ones)
{
    if (limits.sites == SiteChoice::Uniform)
        return stepCountingWith<UniformSites>(cells, width, height, generator, probBelief, limits.boundary, steps,
                                              limits.untilConsensus, ones);
    return stepCountingWith<OriginalSites>(cells, width, height, generator, probBelief, limits.boundary, steps,
                                           limits.untilConsensus, ones);
}

// The steps after which the generator is back where it was, whatever the
// lattice: 0 when there is no such number (pcg64's period is beyond any
// run; uniform sites take a varying number of draws a step).
template <typename Generator>
std::uint64_t repeatPeriod(float, SiteChoice)
{
    return 0;
}

template <>
std::uint64_t repeatPeriod<OriginalGenerator>(float probBelief, SiteChoice sites)
{
    if (sites != SiteChoice::Original)
        return 0;
    return drawsForPersuasion(probBelief) ? std::uint64_t(1) << 30 : std::uint64_t(1) << 32;
}

// The lattice and the generator at the last whole period of a run, to tell
// a run that has come back to them.
template <typename Generator>
struct PeriodMark {
    std::vector<std::uint64_t> cells;
    Generator generator;
};

// The lattice became uniform within the `steps` steps just taken, and was
// not before them; `before` and `stateBefore` hold the lattice and the
// generator from before those steps. Once uniform it stays so (a step on a
// uniform lattice changes nothing), so the first uniform step is found by
// halving. Leaves the lattice and the generator just after that step and
// returns how many of the steps it took.
template <typename Generator>
std::uint64_t rewindToConsensus(ReplicaLattice& lattice, std::uint64_t steps, Generator& stateBefore,
                                Generator& generatorState)
{
    std::uint64_t mixed = 0;
    std::uint64_t uniform = steps;
    while (uniform - mixed > 1) {
        const std::uint64_t middle = mixed + (uniform - mixed) / 2;
        lattice.backToBefore();
        generatorState = stateBefore;
        lattice.run(middle - mixed, generatorState);
        if (lattice.uniform(lattice.ones())) {
            uniform = middle;
        } else {
            mixed = middle;
            lattice.keepBefore();
            stateBefore = generatorState;
        }
    }
    lattice.backToBefore();
    generatorState = stateBefore;
    lattice.run(uniform - mixed, generatorState);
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

namespace {

// The run of runReplica on its lattice; cells, width and height are those
// of the byte lattice, when the run has one.
template <typename Generator>
RunOutcome runOn(ReplicaLattice& lattice, Lattice cells, std::uint32_t width, std::uint32_t height,
                 Generator& generatorState, float probBelief, const RunLimits& limits, const SampleSteps& samples,
                 const SampleSink& sample, std::atomic<std::uint64_t>& stepsDone, LatticeObservables* observed)
{
    const std::uint64_t chunkSteps = std::max<std::uint64_t>(kChunkSteps, lattice.count());
    Generator stateBefore = generatorState;
    // Only a run until consensus that may take a whole period looks for a cycle.
    std::uint64_t period = repeatPeriod<Generator>(probBelief, limits.sites);
    if (!limits.untilConsensus || limits.steps < period)
        period = 0;
    std::optional<PeriodMark<Generator>> mark;
    CycleMark* const kept = limits.cycleMark;
    if (period && kept && !kept->cells.empty()) {
        mark = PeriodMark<Generator>{kept->cells, generatorState};
        setGenerator(mark->generator, kept->generator);
    } else if (period) {
        mark = PeriodMark<Generator>{lattice.packed(), generatorState};
    }
    const auto keepMark = [&] {
        if (kept)
            *kept = CycleMark{mark->cells, generatorBytes(mark->generator)};
    };
    if (mark)
        keepMark();

    RunOutcome outcome;
    outcome.steps = limits.startStep;
    stepsDone += limits.startStep;
    outcome.ones = lattice.ones();
    const auto isOver = [&] {
        return outcome.steps >= limits.steps || (limits.untilConsensus && lattice.uniform(outcome.ones));
    };
    bool over = isOver();
    if (sample && limits.startStep == 0)
        sample(0, outcome.ones, over);
    while (!over) {
        if (stopRequested()) {
            outcome.stopped = true;
            lattice.cells();
            return outcome;
        }
        std::uint64_t chunk = std::min(chunkSteps, limits.steps - outcome.steps);
        if (sample)
            chunk = std::min(chunk, samples.after(outcome.steps) - outcome.steps);
        if (period)
            chunk = std::min(chunk, period - outcome.steps % period);
        // Observed steps keep their count of ones: they go through the
        // observing engine whatever the chunk.
        // A lattice of bits counts its ones in a pass of 64 cells a word.
        if (!observed && !lattice.asBits() && chunk * kCountedChunkShare < lattice.count()) {
            chunk = stepCounting(cells, width, height, generatorState, probBelief, limits, chunk, outcome.ones);
        } else {
            if (limits.untilConsensus) {
                lattice.keepBefore();
                stateBefore = generatorState;
            }
            if (observed) {
                lattice.run(chunk, generatorState, *observed);
                outcome.ones = observed->counts().ones;
            } else {
                lattice.run(chunk, generatorState);
                outcome.ones = lattice.ones();
            }
            // Rewound plainly: the lattice the observables follow is the same
            // uniform one at the consensus as at the end of the chunk.
            if (limits.untilConsensus && lattice.uniform(outcome.ones))
                chunk = rewindToConsensus(lattice, chunk, stateBefore, generatorState);
        }
        outcome.steps += chunk;
        stepsDone += chunk;
        if (period && outcome.steps % period == 0 && !lattice.uniform(outcome.ones)) {
            PeriodMark<Generator> now{lattice.packed(), generatorState};
            outcome.cycled = now.cells == mark->cells && now.generator == mark->generator;
            mark = std::move(now);
            keepMark();
        }
        over = outcome.cycled || isOver();
        if (sample && (over || samples.due(outcome.steps)))
            sample(outcome.steps, outcome.ones, over);
    }
    stepsDone += limits.steps - outcome.steps;
    lattice.cells();
    return outcome;
}

}  // namespace

template <typename Generator>
RunOutcome runReplica(Lattice cells, std::uint32_t width, std::uint32_t height, Generator& generatorState,
                      float probBelief, const RunLimits& limits, const SampleSteps& samples, const SampleSink& sample,
                      std::atomic<std::uint64_t>& stepsDone, LatticeObservables* observed)
{
    const bool asBits = !observed && !sample && std::uint64_t(width) * height >= limits.bitsFromCells;
    ReplicaLattice lattice(cells, width, height, probBelief, limits, asBits);
    return runOn(lattice, cells, width, height, generatorState, probBelief, limits, samples, sample, stepsDone,
                 observed);
}

template <typename Generator>
RunOutcome runReplicaOnBits(BitLattice& bits, Generator& generatorState, float probBelief, const RunLimits& limits,
                            std::atomic<std::uint64_t>& stepsDone)
{
    ReplicaLattice lattice(bits, probBelief, limits);
    return runOn(lattice, nullptr, bits.width(), bits.height(), generatorState, probBelief, limits, 1, SampleSink(),
                 stepsDone, nullptr);
}

template RunOutcome runReplica(Lattice, std::uint32_t, std::uint32_t, OriginalGenerator&, float, const RunLimits&,
                               const SampleSteps&, const SampleSink&, std::atomic<std::uint64_t>&,
                               LatticeObservables*);
template RunOutcome runReplica(Lattice, std::uint32_t, std::uint32_t, Pcg64Generator&, float, const RunLimits&,
                               const SampleSteps&, const SampleSink&, std::atomic<std::uint64_t>&,
                               LatticeObservables*);
template RunOutcome runReplicaOnBits(BitLattice&, OriginalGenerator&, float, const RunLimits&,
                                     std::atomic<std::uint64_t>&);
template RunOutcome runReplicaOnBits(BitLattice&, Pcg64Generator&, float, const RunLimits&,
                                     std::atomic<std::uint64_t>&);

void putValue(ValueWriter& writer, const RunOutcome& outcome)
{
    writer.put(outcome.steps);
    writer.put(outcome.ones);
    writer.put(outcome.stopped);
    writer.put(outcome.cycled);
}

bool getValue(ValueReader& reader, RunOutcome& outcome)
{
    return reader.get(outcome.steps) && reader.get(outcome.ones) && reader.get(outcome.stopped) &&
           reader.get(outcome.cycled);
}
