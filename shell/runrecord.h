#pragma once
// The observables of the lattice the desktop program steps, kept exact by
// the stepping engine, and their series since the lattice was last replaced
// or cleared: what the plot "Przebieg" shows and saves.
#include <cstdint>
#include <optional>

#include "model/lattice.h"
#include "model/observables.h"
#include "model/observedseries.h"

// Clusters take a pass over the lattice: they are counted at every sample
// of lattices up to this many cells, and not at all on larger ones.
constexpr std::uint64_t kMostClusteredCells = std::uint64_t{1} << 16;

class RunRecord {
public:
    // Takes the lattice as it is now as step 0 of a new series, its bonds
    // wrapping round the sides on periodic edges, the program's count
    // standing at stepCount, and samples it.
    void restart(Lattice cells, std::uint32_t width, std::uint32_t height, Boundary boundary,
                 std::uint64_t stepCount);
    // Restarts unless the record already follows this lattice (its block of
    // cells and its size) on these edges: a lattice made anew, or other
    // edges, start a new series.
    void follow(Lattice cells, std::uint32_t width, std::uint32_t height, Boundary boundary,
                std::uint64_t stepCount);
    // The observables the engine keeps up to date; follow first.
    LatticeObservables& observables() { return *observed_; }
    // A sample of the lattice as it is at the program's count stepCount.
    void sample(std::uint64_t stepCount);
    // Flips cell (i, j) of the followed lattice, keeping the observables
    // exact, and samples it at once: a jump at the current time.
    void flipCell(std::uint32_t i, std::uint32_t j, std::uint64_t stepCount);
    const ObservedSeries& series() const { return series_; }

private:
    std::optional<LatticeObservables> observed_;
    Lattice cells_ = nullptr;
    const std::uint8_t* block_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    Boundary boundary_ = Boundary::Open;
    std::uint64_t startCount_ = 0;
    ObservedSeries series_;
};
