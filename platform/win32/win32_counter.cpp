// Win32 backend: the high-resolution performance counter.
#include "platform/win32/win32_handles.h"

// Stores the counter's ticks per second; when the query fails it returns false and leaves
// frequency untouched.
bool platformQueryCounterFrequency(std::int64_t& frequency)
{
    LARGE_INTEGER value;
    if (!QueryPerformanceFrequency(&value))
        return false;
    frequency = value.QuadPart;
    return true;
}

// Returns a tick count from an arbitrary start; only a difference of two counts, divided by the
// frequency, gives seconds.
std::int64_t platformQueryCounter()
{
    LARGE_INTEGER value;
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}
