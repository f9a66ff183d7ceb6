/*
 * Allocates, frees, clears, resizes and randomly fills lattices. Each lattice is an array of
 * column pointers into one block of cells, so createLattice and destroyLattice must pair. Clearing
 * and filling treat cells[0] as a flat run of width x height bytes.
 */
#include "model/lattice.h"

#include <cstring>
#include <new>

#include "model/originalgenerator.h"

bool latticeSizeAllowed(std::int64_t width, std::int64_t height)
{
    // Both sides are bounded first, so the 64-bit product stays below about 1.8e10 and cannot
    // overflow.
    return width >= 1 && height >= 1 && width <= kMaxLatticeSide && height <= kMaxLatticeSide &&
           width * height <= kMaxLatticeCells;
}

Lattice createLattice(std::int64_t width, std::int64_t height, std::uint8_t value)
{
    if (!latticeSizeAllowed(width, height))
        return nullptr;
    const auto columns = static_cast<std::size_t>(width);
    const auto rows = static_cast<std::size_t>(height);
    Lattice lattice = new (std::nothrow) std::uint8_t*[columns];
    if (!lattice)
        return nullptr;
    auto* block = new (std::nothrow) std::uint8_t[columns * rows];
    if (!block) {
        delete[] lattice;
        return nullptr;
    }
    std::memset(block, value, columns * rows);
    // Column i starts i x rows bytes into the block: with height 3, column 2 begins at block + 6.
    for (std::size_t i = 0; i < columns; ++i)
        lattice[i] = block + i * rows;
    return lattice;
}

void destroyLattice(Lattice lattice)
{
    if (!lattice)
        return;
    // lattice[0] points at the whole cell block, so the block is freed once, before the pointer
    // array.
    delete[] lattice[0];
    delete[] lattice;
}

void clearLattice(Lattice lattice, std::uint32_t width, std::uint32_t height)
{
    std::memset(lattice[0], 0, std::size_t(width) * height);
}

bool resizeLattice(Lattice& cells, std::uint32_t& width, std::uint32_t& height, std::int64_t newWidth,
                   std::int64_t newHeight)
{
    if (newWidth == width && newHeight == height)
        return true;
    // The new lattice is made before the old one goes, so a refusal keeps both
    // the lattice and its size.
    Lattice replacement = createLattice(newWidth, newHeight, 0);
    if (!replacement)
        return false;
    destroyLattice(cells);
    width = static_cast<std::uint32_t>(newWidth);
    height = static_cast<std::uint32_t>(newHeight);
    cells = replacement;
    return true;
}

void randomFill(Lattice lattice, std::uint32_t width, std::uint32_t height, float probOne,
                std::uint32_t& generatorState)
{
    OriginalGenerator generator(generatorState);
    randomFill(lattice, width, height, probOne, generator);
    // The advanced state goes back to the caller, so the next fill continues the same sequence.
    generatorState = generator.state;
}
