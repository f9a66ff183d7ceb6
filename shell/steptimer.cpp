#include "shell/steptimer.h"

#include <chrono>

#include "platform/platform.h"
#include "shell/programstate.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

std::int64_t readCount(const StepTimer& timer)
{
    if (timer.usesSteadyClock)
        return SteadyClock::now().time_since_epoch().count();
    return platformQueryCounter();
}

}  // namespace

bool StepTimer::start()
{
    const bool counterAvailable = platformQueryCounterFrequency(frequency) && frequency > 0;
    usesSteadyClock = !counterAvailable;
    if (usesSteadyClock)
        frequency = SteadyClock::period::den / SteadyClock::period::num;
    startCount = readCount(*this);
    return counterAvailable;
}

float StepTimer::elapsedSeconds()
{
    std::int64_t& previousCount = programState.previousCount;
    if (!programState.previousCountSet) {
        previousCount = startCount;
        programState.previousCountSet = true;
    }
    const std::int64_t now = readCount(*this);
    const double seconds =
        (static_cast<double>(now) - static_cast<double>(previousCount)) / static_cast<double>(frequency);
    previousCount = now;
    return static_cast<float>(seconds);
}
