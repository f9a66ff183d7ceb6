#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <thread>

// Shows how many of the batch's steps are done as a bar on a terminal,
// redrawn a few times a second by a thread of its own; the runs only add to
// the counter. When not shown it only counts.
class ProgressBar {
public:
    ProgressBar(std::ostream& terminal, std::uint64_t totalSteps, bool shown);
    // Draws the final state and ends the line.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    std::atomic<std::uint64_t>& stepsDone() { return stepsDone_; }

private:
    void draw();

    std::ostream& terminal_;
    const std::uint64_t totalSteps_;
    std::atomic<std::uint64_t> stepsDone_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread drawer_;
};
