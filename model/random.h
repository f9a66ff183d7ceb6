#pragma once
#include <cstdint>

// The generator's state at program start. The desktop program never seeds
// it, so the same operations always give the same lattices.
constexpr std::uint32_t kGeneratorStart = 1;

// The generator's step: state -> state x multiplier + increment, modulo 2^32.
constexpr std::uint32_t kGeneratorMultiplier = 214013u;
constexpr std::uint32_t kGeneratorIncrement = 2531011u;

// Whether a draw falls below a probability: draw / 32767 in double precision
// strictly below it. The random fill and the persuasion probability both decide so.
inline bool drawBelow(int draw, double probability) { return draw / 32767.0 < probability; }

// Advances the given state of the linear congruential generator and returns
// bits 16 to 30 of the new state, 0 to 32767.
inline int nextRandom(std::uint32_t& generatorState)
{
    generatorState = generatorState * kGeneratorMultiplier + kGeneratorIncrement;
    return static_cast<int>((generatorState >> 16) & 0x7FFFu);
}
