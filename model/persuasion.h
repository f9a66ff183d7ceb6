#pragma once
#include <cstdint>

#include "model/lattice.h"

// The probability of persuasion (P(przekonania)) at which an agreeing pair
// always persuades and a step takes no draw beyond its coin: the step as the
// model first had it. The dialog and the batch runner start from it.
constexpr float kAlwaysPersuades = 1.0f;

// Whether steps at this probability of persuasion take a draw after the coin:
// every value below 1 does.
inline bool drawsForPersuasion(float probBelief) { return probBelief < kAlwaysPersuades; }

// Whether an agreeing pair persuades: below certain persuasion the step's
// draw after the coin, taken at every step whatever the pair holds, falls
// below probBelief (drawBelow).
template <typename Generator>
bool drawPersuades(Generator& generator, float probBelief)
{
    return !drawsForPersuasion(probBelief) || generator.drawBelow(probBelief);
}

// One persuasion step at site (i, j), 0 <= i < width, 0 <= j < height,
// drawing the coin from the generator and, when probBelief is below 1, one
// draw more that decides whether an agreeing pair persuades (drawBelow).
void persuasionStep(Lattice cells, std::uint32_t width, std::uint32_t height, std::uint32_t i,
                    std::uint32_t j, std::uint32_t& generatorState, float probBelief);

// What lies beyond the lattice's sides.
enum class Boundary {
    // Nothing: a cell in the last column or row pairs with the one before it,
    // and blocks are cut off at the sides.
    Open,
    // The lattice wraps into a torus: the last column's right-hand neighbour
    // is column 0, the top row's upper neighbour row 0.
    Periodic,
};

// The step once its draws are taken: when the partner (the vertical
// neighbour when `vertical`, else the horizontal one) exists and agrees with
// (i, j), both impose their opinion on their 3 x 3 blocks. On an axis of
// length 1 there is no partner along it, whatever the boundary.
void persuadeAt(Lattice cells, std::uint32_t width, std::uint32_t height, std::uint32_t i, std::uint32_t j,
                bool vertical, Boundary boundary = Boundary::Open);
