#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "batch/batchoptions.h"
#include "model/observables.h"
#include "model/originalgenerator.h"
#include "model/ownedlattice.h"
#include "model/pcg64generator.h"

// One run of the model as the batch runner makes it: the lattice filled at
// random from the run's generator (or read from a file), the generator
// seeded from the seed alone, and the observables taken at step 0. Its steps
// go through the runner's run path, so after n steps the lattice is the one
// `vellomar-batch ... --steps n --output` writes and the observables are the
// --csv line of that step.
class Simulation {
public:
    // The options of a single run (BatchOptions); with a file, its lattice.
    Simulation(const BatchOptions& options, OwnedLattice fileLattice);

    // Takes the steps with the GIL released; Ctrl-C stops between two chunks
    // of them, leaving the steps taken.
    void step(std::uint64_t steps);
    // Steps until every cell agrees or maxSteps steps, as --until-consensus
    // does; true when every cell agrees.
    bool runUntilConsensus(std::uint64_t maxSteps);

    std::uint64_t steps() const { return steps_; }
    // A copy of the lattice, shape (height, width), row 0 first (the bottom).
    pybind11::array_t<std::uint8_t> lattice() const;
    // The --csv columns but step, by the runner's names.
    pybind11::dict observables() const;
    // Writes the ".spn" file that --output writes.
    void save(const std::string& path) const;

private:
    // Runs the runner's replica run from the current lattice and generator.
    template <typename Generator>
    bool runFor(Generator& generator, std::uint64_t steps, bool untilConsensus);
    bool run(std::uint64_t steps, bool untilConsensus);

    OwnedLattice lattice_;
    std::variant<OriginalGenerator, Pcg64Generator> generator_;
    float belief_;
    SiteChoice sites_;
    Boundary boundary_;
    std::unique_ptr<LatticeObservables> observed_;
    std::uint64_t steps_ = 0;
    // Set while the steps run without the GIL, so that no other thread
    // reads or steps the lattice under them.
    mutable std::atomic<bool> busy_{false};
};
