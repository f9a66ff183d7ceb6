#pragma once
#include <cstdint>

// Wall-clock time on the high-resolution counter, for pacing the steps.
struct StepTimer {
    std::int64_t startCount = 0;
    std::int64_t frequency = 0;
    // Set when the counter's frequency could not be read: the timer then
    // counts on the standard steady clock instead.
    bool usesSteadyClock = false;

    // Reads the frequency, then the counter; false when the frequency could not be read.
    bool start();
    // Seconds since the previous call of elapsedSeconds, or since start on
    // the first call. The previous call's count is process-wide
    // (ProgramState::previousCount), shared by every timer.
    float elapsedSeconds();
    // The seconds elapsedSeconds would give now, without taking them.
    double secondsSincePrevious() const;
    // Seconds since start, apart from the pacing.
    double secondsSinceStart() const;
};
