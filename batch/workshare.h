#pragma once
#include <cstdint>

// The threads a batch uses: the number asked for, or one per core when 0,
// and never more than there are tasks.
unsigned threadCount(unsigned asked, std::uint64_t tasks);
