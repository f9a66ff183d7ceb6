// The high-resolution counter of the platform seam on POSIX: the monotonic
// clock in nanoseconds.
#include <time.h>

#include "platform/platform.h"

bool platformQueryCounterFrequency(std::int64_t& frequency)
{
    frequency = 1000000000;
    return true;
}

std::int64_t platformQueryCounter()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
