#pragma once
#include <cstddef>
#include <cstdint>

// W column arrays of H one-byte cells: cells[i][j] is column i from the left
// and row j from the bottom. The columns lie one after another in a single
// block, so cells[0] is the start of all W x H cells, column by column.
using Lattice = std::uint8_t**;

// Largest side and largest cell count a lattice may have. The site choice
// multiplies a draw of up to 32767 by W - 1 in 32 bits, which stays exact up
// to a side of 131077.
constexpr std::int64_t kMaxLatticeSide = 131077;
constexpr std::int64_t kMaxLatticeCells = 16777216;

// The side of the square lattice of zeros the desktop program starts with.
constexpr std::uint32_t kStartLatticeSide = 20;

bool latticeSizeAllowed(std::int64_t width, std::int64_t height);

// Returns a lattice with every cell set to value, or nullptr when the size is
// outside the bounds or the memory cannot be had.
Lattice createLattice(std::int64_t width, std::int64_t height, std::uint8_t value);
void destroyLattice(Lattice lattice);
void clearLattice(Lattice lattice, std::uint32_t width, std::uint32_t height);

// Replaces cells by a lattice of zeros of the new size when the size differs,
// and sets width and height to it. A size outside the lattice bounds, or one
// that cannot be allocated, changes nothing and returns false.
bool resizeLattice(Lattice& cells, std::uint32_t& width, std::uint32_t& height, std::int64_t newWidth,
                   std::int64_t newHeight);

// Sets every cell to 1 with probability probOne, drawing from the generator
// column by column, each column from the bottom up.
void randomFill(Lattice lattice, std::uint32_t width, std::uint32_t height, float probOne,
                std::uint32_t& generatorState);

// The same fill from any generator: cell by cell in memory order, 1 where
// the generator's draw falls below probOne (drawBelow).
template <typename Generator>
void randomFill(Lattice lattice, std::uint32_t width, std::uint32_t height, float probOne, Generator& generator)
{
    std::uint8_t* cell = lattice[0];
    const std::size_t count = std::size_t(width) * height;
    for (std::size_t k = 0; k < count; ++k)
        cell[k] = generator.drawBelow(probOne) ? 1 : 0;
}
