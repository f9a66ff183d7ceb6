/*
 * Measures wall-clock seconds for pacing the steps. start uses the platform's high-resolution
 * counter when its frequency reads as positive, falls back to the standard steady clock otherwise,
 * and records the start count. elapsedSeconds takes the seconds since its previous call and moves
 * the process-wide previous count in programState forward. secondsSincePrevious and
 * secondsSinceStart only read the clock.
 */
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

double secondsBetween(std::int64_t from, std::int64_t to, std::int64_t frequency)
{
    return (static_cast<double>(to) - static_cast<double>(from)) / static_cast<double>(frequency);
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
    // On the first call the shared previous count starts at this timer's start count, so the first
    // result is the time since start.
    if (!programState.previousCountSet) {
        previousCount = startCount;
        programState.previousCountSet = true;
    }
    const std::int64_t now = readCount(*this);
    const double seconds = secondsBetween(previousCount, now, frequency);
    previousCount = now;
    return static_cast<float>(seconds);
}

double StepTimer::secondsSinceStart() const
{
    return secondsBetween(startCount, readCount(*this), frequency);
}

double StepTimer::secondsSincePrevious() const
{
    // Before any elapsedSeconds call, the seconds are measured from start, matching what that
    // first call would give.
    return secondsBetween(programState.previousCountSet ? programState.previousCount : startCount, readCount(*this),
                          frequency);
}
