// Headless backend: a counter that moves only when the test moves it.
#include "platform/null/null_platform.h"

bool platformQueryCounterFrequency(std::int64_t& frequency)
{
    if (nullPlatform().refuseCounterFrequency)
        return false;
    frequency = nullPlatform().counterFrequency;
    return true;
}

std::int64_t platformQueryCounter() { return nullPlatform().counter; }
