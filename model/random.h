#pragma once
#include <cstdint>

// The process-wide generator state. It starts at 1 in every run and is never
// seeded, so the same operations always give the same lattices.
extern std::uint32_t randomState;

// Advances the given state of the linear congruential generator and returns
// bits 16 to 30 of the new state, 0 to 32767.
inline int nextRandom(std::uint32_t& generatorState)
{
    generatorState = generatorState * 214013u + 2531011u;
    return static_cast<int>((generatorState >> 16) & 0x7FFFu);
}

inline int nextRandom() { return nextRandom(randomState); }
