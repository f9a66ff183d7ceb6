#pragma once
#include <cstdint>
#include <string>

// Whether `bytes` more memory can be had now: the address space left by a
// limit on it (ulimit -v) must take them, and they must not exceed what the
// system reports available (MemAvailable, where the system tells it). False
// otherwise, with what stood in the way in shortfall.
bool memoryHolds(std::uint64_t bytes, std::string& shortfall);
