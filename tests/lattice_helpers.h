#pragma once
// Lattices written as text for tests: rows from the top down, separated by
// '/', one digit per cell, as in "100/011" for a 3 x 2 lattice.
#include <string>

#include "model/random.h"
#include "model/simulationstate.h"

inline void setStateLattice(const std::string& rows)
{
    std::uint32_t height = 1;
    for (char c : rows)
        height += c == '/';
    const std::uint32_t width = static_cast<std::uint32_t>(rows.find('/') == std::string::npos ? rows.size() : rows.find('/'));
    destroyLattice(state.cells);
    state.width = width;
    state.height = height;
    state.cells = createLattice(width, height, 0);
    for (std::uint32_t r = 0; r < height; ++r)
        for (std::uint32_t i = 0; i < width; ++i)
            state.cells[i][height - 1 - r] = static_cast<std::uint8_t>(rows[r * (width + 1) + i] - '0');
}

inline std::string stateRows()
{
    std::string rows;
    for (std::uint32_t r = 0; r < state.height; ++r) {
        if (r)
            rows += '/';
        for (std::uint32_t i = 0; i < state.width; ++i)
            rows += static_cast<char>('0' + state.cells[i][state.height - 1 - r]);
    }
    return rows;
}

inline std::string uniformRows(std::uint32_t width, std::uint32_t height, char digit)
{
    std::string rows;
    for (std::uint32_t r = 0; r < height; ++r)
        rows += (r ? "/" : "") + std::string(width, digit);
    return rows;
}

// Back to the values of a fresh process: default state with a 20 x 20 lattice
// of zeros, and the generator at its start.
inline void resetModel()
{
    destroyLattice(state.cells);
    state = SimulationState{};
    state.cells = createLattice(state.width, state.height, 0);
    randomState = 1;
}

// The lattice within its bounds and every cell 0 or 1.
inline bool stateLatticeIsSound()
{
    if (!state.cells || !latticeSizeAllowed(state.width, state.height))
        return false;
    for (std::uint32_t i = 0; i < state.width; ++i)
        for (std::uint32_t j = 0; j < state.height; ++j)
            if (state.cells[i][j] > 1)
                return false;
    return true;
}
