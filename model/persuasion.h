#pragma once
#include <cstdint>

#include "model/lattice.h"

// One persuasion step at site (i, j) of `state.cells`, drawing the coin from
// the process-wide generator.
void persuasionStep(std::uint32_t i, std::uint32_t j);

// The same step on any lattice and generator state; 0 <= i < width, 0 <= j < height.
void persuasionStep(Lattice cells, std::uint32_t width, std::uint32_t height, std::uint32_t i,
                    std::uint32_t j, std::uint32_t& generatorState);
