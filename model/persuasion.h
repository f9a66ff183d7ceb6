#pragma once
#include <cstdint>

#include "model/lattice.h"

// One persuasion step at site (i, j), 0 <= i < width, 0 <= j < height,
// drawing the coin from the generator.
void persuasionStep(Lattice cells, std::uint32_t width, std::uint32_t height, std::uint32_t i,
                    std::uint32_t j, std::uint32_t& generatorState);
