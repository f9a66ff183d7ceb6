#include "batch/workshare.h"

#include <algorithm>
#include <thread>

// With asked 0, 8 cores and 3 tasks, this gives 3; even 0 tasks gives 1.
unsigned threadCount(unsigned asked, std::uint64_t tasks)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(asked ? asked : cores, tasks)));
}
