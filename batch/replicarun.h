#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/bitlattice.h"
#include "model/lattice.h"
#include "model/observables.h"
#include "model/sitechoice.h"

// The lattice (its cells packed 64 to a word) and the generator state (as
// generatorBytes gives it) at the end of a run's last whole period of the
// generator, or at its start; empty before the run has one.
struct CycleMark {
    std::vector<std::uint64_t> cells;
    std::vector<std::uint8_t> generator;
};

struct RunLimits {
    // The number of steps; with untilConsensus the most steps the run takes.
    std::uint64_t steps = 0;
    bool untilConsensus = false;
    SiteChoice sites = SiteChoice::Original;
    Boundary boundary = Boundary::Open;
    // The steps taken before, by the run this one goes on with (a checkpoint's).
    std::uint64_t startStep = 0;
    // Where a run that looks for a cycle keeps the mark it compares the end
    // of its next period with, so that a checkpoint can save it and a
    // resumed run take it back; none when null.
    CycleMark* cycleMark = nullptr;
    // A run on at least this many cells that neither keeps the observables
    // nor is sampled steps a copy of its lattice at one bit per cell
    // (BitEngine), written back into the cells at its end: faster than the
    // cells themselves once they no longer fit the processor's caches.
    std::uint64_t bitsFromCells = std::uint64_t(1) << 21;
};

struct RunOutcome {
    std::uint64_t steps = 0;
    // Cells holding 1 at the end.
    std::uint64_t ones = 0;
    // Ended early because a stop was requested (see interruption.h).
    bool stopped = false;
    // Ended because the run had come back to the lattice and the generator
    // state of a whole period of the generator before: it would repeat
    // itself for ever and never reach a consensus.
    bool cycled = false;
};

// A run's outcome as it travels between ranks (farmvalues.h); false when the
// bytes end too soon.
class ValueWriter;
class ValueReader;
void putValue(ValueWriter& writer, const RunOutcome& outcome);
bool getValue(ValueReader& reader, RunOutcome& outcome);

// The steps a run is sampled at besides step 0 and its last step: every
// `every` steps, or, when `listed` is set, the steps it lists in ascending order.
struct SampleSteps {
    SampleSteps(std::uint64_t every) : every(every) {}
    explicit SampleSteps(const std::vector<std::uint64_t>& listed) : listed(&listed) {}
    bool due(std::uint64_t step) const;
    // The first step after `step` that is due; the largest count when none is.
    std::uint64_t after(std::uint64_t step) const;

    std::uint64_t every = 1;
    const std::vector<std::uint64_t>* listed = nullptr;
};

// Receives the number of cells holding 1 after the given step, and whether
// it is the run's last step; the lattice is as that step left it.
using SampleSink = std::function<void(std::uint64_t step, std::uint64_t ones, bool last)>;

// Steps the lattice with the stepping engine, each step at a site drawn from
// generatorState (an OriginalGenerator or a Pcg64Generator) with the site
// choice of limits, and with the probability of persuasion probBelief
// (persuasionStep). With untilConsensus the run ends after the first
// step that leaves every cell with the same opinion, or takes no step when
// they all agree from the start. A requested stop ends it between two chunks
// of steps.
//
// The original generator comes back to its state after 2^32 draws: with the
// original site choice, whose steps take three draws each (four with the
// persuasion draw), after 2^32 steps (2^30). A run until consensus compares
// the lattice after every such period with the one a period before; when
// they are equal the run would repeat itself for ever, so it ends there as
// cycled.
//
// A run that goes on from startStep counts its steps from there, and is not
// sampled at its start (its run was, before).
//
// When sample is set it is called at step 0, at the steps of `samples` and
// after the last step, once for each step. When observed (made on the same
// lattice) is given, the steps keep it up to date. stepsDone grows as the run goes, and by limits.steps
// in all once it is over, however early a consensus ended it.
template <typename Generator>
RunOutcome runReplica(Lattice cells, std::uint32_t width, std::uint32_t height, Generator& generatorState,
                      float probBelief, const RunLimits& limits, const SampleSteps& samples, const SampleSink& sample,
                      std::atomic<std::uint64_t>& stepsDone, LatticeObservables* observed = nullptr);

// The same run on a lattice held only as bits (no byte lattice, so a
// lattice of up to 2^32 cells takes 512 MiB), unsampled and unobserved; the
// steps, the count of ones, the consensus and its rewind are those of
// runReplica on the same cells.
template <typename Generator>
RunOutcome runReplicaOnBits(BitLattice& bits, Generator& generatorState, float probBelief, const RunLimits& limits,
                            std::atomic<std::uint64_t>& stepsDone);
