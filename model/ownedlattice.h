#pragma once
#include <cstdint>
#include <utility>

#include "model/lattice.h"

// A lattice together with its size, released when its owner goes. The
// fields are those the lattice operations take, as in
// resizeLattice(lattice.cells, lattice.width, lattice.height, ...).
struct OwnedLattice {
    OwnedLattice() = default;
    // A lattice of zeros; cells is null when it could not be made.
    OwnedLattice(std::uint32_t width, std::uint32_t height)
        : cells(createLattice(width, height, 0)), width(width), height(height)
    {
    }
    OwnedLattice(OwnedLattice&& other) noexcept
        : cells(std::exchange(other.cells, nullptr)), width(other.width), height(other.height)
    {
    }
    OwnedLattice& operator=(OwnedLattice&& other) noexcept
    {
        std::swap(cells, other.cells);
        width = other.width;
        height = other.height;
        return *this;
    }
    OwnedLattice(const OwnedLattice&) = delete;
    OwnedLattice& operator=(const OwnedLattice&) = delete;
    ~OwnedLattice() { destroyLattice(cells); }

    std::uint64_t cellCount() const { return std::uint64_t(width) * height; }

    Lattice cells = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
