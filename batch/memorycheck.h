#pragma once
#include <cstdint>
#include <string>

// Whether `bytes` more memory can be had now: the address space left by a
// limit on it (ulimit -v) must take them, and they must not exceed what the
// system reports available (MemAvailable, where the system tells it). False
// otherwise, with what stood in the way in shortfall.
bool memoryHolds(std::uint64_t bytes, std::string& shortfall);

// The bytes a run on a lattice of bits alone holds: its lattice, and with
// untilConsensus the lattice before its last stretch of steps (to go back
// to the step of the consensus), and the lattice a period of the generator
// before when it looks for a cycle.
std::uint64_t bitRunBytes(std::uint32_t width, std::uint32_t height, bool untilConsensus, bool looksForCycles);
