/*
 * Test helpers that turn lattice text into cells and back, make uniform text and check that a
 * lattice is sound. Cells are indexed [column][row] with row 0 at the bottom, so the first text
 * row maps to row height - 1, and rowsOf undoes latticeOf.
 */
#pragma once
// Lattices written as text for tests: rows from the top down, separated by
// '/', one digit per cell, as in "100/011" for a 3 x 2 lattice.
#include <string>

#include "model/ownedlattice.h"

// Height is one more than the count of '/', and width is the length of the first row. Every row
// must be that long, since row r starts at r * (width + 1). For "100/011" the text row "100" fills
// row 1, so cells[0][1] is 1.
inline OwnedLattice latticeOf(const std::string& rows)
{
    std::uint32_t height = 1;
    for (char c : rows)
        height += c == '/';
    const std::uint32_t width = static_cast<std::uint32_t>(rows.find('/') == std::string::npos ? rows.size() : rows.find('/'));
    OwnedLattice lattice(width, height);
    for (std::uint32_t r = 0; r < height; ++r)
        for (std::uint32_t i = 0; i < width; ++i)
            lattice.cells[i][height - 1 - r] = static_cast<std::uint8_t>(rows[r * (width + 1) + i] - '0');
    return lattice;
}

// Emits the top row (height - 1) first, so a lattice from latticeOf gives back its own text.
inline std::string rowsOf(Lattice cells, std::uint32_t width, std::uint32_t height)
{
    std::string rows;
    for (std::uint32_t r = 0; r < height; ++r) {
        if (r)
            rows += '/';
        for (std::uint32_t i = 0; i < width; ++i)
            rows += static_cast<char>('0' + cells[i][height - 1 - r]);
    }
    return rows;
}

inline std::string rowsOf(const OwnedLattice& lattice) { return rowsOf(lattice.cells, lattice.width, lattice.height); }

inline std::string uniformRows(std::uint32_t width, std::uint32_t height, char digit)
{
    std::string rows;
    for (std::uint32_t r = 0; r < height; ++r)
        rows += (r ? "/" : "") + std::string(width, digit);
    return rows;
}

// The lattice within its bounds and every cell 0 or 1.
inline bool latticeIsSound(Lattice cells, std::uint32_t width, std::uint32_t height)
{
    // Rejects a null lattice or an out-of-bounds size before any cell is read.
    if (!cells || !latticeSizeAllowed(width, height))
        return false;
    for (std::uint32_t i = 0; i < width; ++i)
        for (std::uint32_t j = 0; j < height; ++j)
            if (cells[i][j] > 1)
                return false;
    return true;
}
