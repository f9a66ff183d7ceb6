#pragma once
#include <cstdint>

#include "model/lattice.h"
#include "model/persuasion.h"
#include "model/random.h"

// Column or row of a step's site as the main loop picks it: draw x (side - 1)
// / 32767 in 32 bits, so the last column or row comes up only for the draw 32767.
inline std::uint32_t chooseSiteCoordinate(std::uint32_t side, std::uint32_t& generatorState)
{
    return (static_cast<std::uint32_t>(nextRandom(generatorState)) * (side - 1)) / 32767u;
}

// One step as the main loop takes it: three draws, column, row, then the coin
// inside persuasionStep, and a fourth there when probBelief is below 1.
inline void stepAtRandomSite(Lattice cells, std::uint32_t width, std::uint32_t height,
                             std::uint32_t& generatorState, float probBelief)
{
    const std::uint32_t i = chooseSiteCoordinate(width, generatorState);
    const std::uint32_t j = chooseSiteCoordinate(height, generatorState);
    persuasionStep(cells, width, height, i, j, generatorState, probBelief);
}

// The same quotient draw x (side - 1) / 32767 as one multiplication and a
// shift: (draw x m) >> 32 with m = ceil((side - 1) x 2^32 / 32767).
// Why it is exact: write m = ((side - 1) x 2^32 + e) / 32767 with 0 <= e < 32767.
// Then draw x m / 2^32 = draw x (side - 1) / 32767 + draw x e / (32767 x 2^32),
// and the added term is below draw / 2^32 <= 32767 / 2^32 < 1 / 32767. The
// fraction of draw x (side - 1) / 32767 is a multiple of 1 / 32767 and at
// most 32766 / 32767, so the added term never carries it past the next
// integer: the floors agree for every draw 0 to 32767 and every side. Within
// the lattice bounds (where draw x (side - 1) also fits the main loop's 32
// bits) m is below 2^34 and draw x m below 2^49.
inline std::uint64_t siteScale(std::uint32_t side)
{
    return ((std::uint64_t(side - 1) << 32) + 32766u) / 32767u;
}

inline std::uint32_t scaleDraw(std::uint32_t draw, std::uint64_t scale)
{
    return static_cast<std::uint32_t>((draw * scale) >> 32);
}
