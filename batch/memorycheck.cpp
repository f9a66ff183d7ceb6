#include "batch/memorycheck.h"

#include <cstdlib>
#include <fstream>

#include "model/bitlattice.h"

namespace {

// The memory the system reports available, in bytes; 0 where it tells none.
std::uint64_t availableMemory()
{
    std::ifstream info("/proc/meminfo");
    std::string name;
    std::uint64_t kibibytes = 0;
    std::string unit;
    while (info >> name >> kibibytes >> unit)
        if (name == "MemAvailable:")
            return kibibytes * 1024;
    return 0;
}

std::string mebibytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

}  // namespace

std::uint64_t bitRunBytes(std::uint32_t width, std::uint32_t height, bool untilConsensus, bool looksForCycles)
{
    const std::uint64_t copies = 1 + (untilConsensus ? 1 : 0) + (untilConsensus && looksForCycles ? 1 : 0);
    return BitLattice::bytesFor(width, height) * copies;
}

bool memoryHolds(std::uint64_t bytes, std::string& shortfall)
{
    // Reserved and given back at once: a block this large is mapped, not
    // touched, so this costs nothing but tells whether the address space has room.
    void* reserved = bytes <= SIZE_MAX ? std::malloc(static_cast<std::size_t>(bytes)) : nullptr;
    if (!reserved) {
        shortfall = mebibytes(bytes) + " cannot be had";
        return false;
    }
    std::free(reserved);
    const std::uint64_t available = availableMemory();
    if (available && bytes > available) {
        shortfall = mebibytes(bytes) + " are more than the " + mebibytes(available) + " available";
        return false;
    }
    return true;
}
