#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

// What a batch has to do: its runs, a sweep's points (0 when it is not a
// sweep), and the most steps one run takes.
struct ProgressTotals {
    std::uint64_t runs = 1;
    std::uint64_t points = 0;
    std::uint64_t stepsPerRun = 0;
};

struct ProgressCounts {
    std::uint64_t runs = 0;
    std::uint64_t points = 0;
    std::uint64_t steps = 0;
};

// The bar's line: a batch of one run is measured by its steps, any other by
// its finished runs (and points), with the time so far and, while it goes,
// an estimate of the time left at the pace so far.
std::string progressLine(const ProgressTotals& totals, const ProgressCounts& done, double elapsedSeconds);

// Shows the batch's progress as a bar on a terminal, redrawn a few times a
// second by a thread of its own; the runs only add to the counters. When not
// shown it only counts.
class ProgressBar {
public:
    ProgressBar(std::ostream& terminal, const ProgressTotals& totals, bool shown);
    // Draws the final state and ends the line.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    std::atomic<std::uint64_t>& stepsDone() { return stepsDone_; }
    std::atomic<std::uint64_t>& runsDone() { return runsDone_; }
    std::atomic<std::uint64_t>& pointsDone() { return pointsDone_; }

private:
    void draw();

    std::ostream& terminal_;
    const ProgressTotals totals_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> stepsDone_{0};
    std::atomic<std::uint64_t> runsDone_{0};
    std::atomic<std::uint64_t> pointsDone_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread drawer_;
};
