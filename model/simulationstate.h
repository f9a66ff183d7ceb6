#pragma once
#include <cstdint>

#include "model/lattice.h"

// The one process-wide record of the simulation, with the values it has at program start.
struct SimulationState {
    std::uint32_t width = 20;
    std::uint32_t height = 20;
    Lattice cells = nullptr;
    std::int32_t enteredWidth = 20;
    std::int32_t enteredHeight = 20;
    float probOne = 0.5f;
    float probBelief = 1.0f;
    float stepInterval = 0.005f;
    bool running = false;
    std::int32_t stepCount = 0;
    std::int32_t lastCellI = 0;
    std::int32_t lastCellJ = 0;
    std::uint32_t clientWidth = 0;
    std::uint32_t clientHeight = 0;
};

extern SimulationState state;

// Replaces `cells` by a lattice of zeros of the new size when the size differs.
// A size outside the lattice bounds, or one that cannot be allocated, changes
// nothing and returns false.
bool resizeLattice(std::int64_t newWidth, std::int64_t newHeight);

// Sets every cell of `cells` to 1 with probability `probOne`, drawing from the
// process-wide generator column by column, each column from the bottom up.
void randomFill();
