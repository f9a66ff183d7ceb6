#pragma once
#include <gtest/gtest.h>

#include "lattice_helpers.h"
#include "model/random.h"

// Every test starts from the lattice and generator of a fresh desktop
// program: 20 x 20 zeros and the generator at its start.
class ModelTest : public ::testing::Test {
protected:
    bool resize(std::int64_t width, std::int64_t height)
    {
        return resizeLattice(lattice.cells, lattice.width, lattice.height, width, height);
    }
    void fill(float probOne) { randomFill(lattice.cells, lattice.width, lattice.height, probOne, generator); }
    std::string rows() const { return rowsOf(lattice); }

    OwnedLattice lattice{kStartLatticeSide, kStartLatticeSide};
    std::uint32_t generator = kGeneratorStart;
};
