/*
 * Draws a one-line text progress bar, redrawn in place every 200 ms by a thread of its own.
 * progressLine builds the line from totals and counts alone, so it can be used without a terminal.
 * ProgressBar's drawer thread calls draw under its mutex until the destructor sets finished_,
 * wakes it and joins it, then draws a last line itself.
 */
#include "batch/progressbar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kBarWidth = 40;
constexpr std::chrono::milliseconds kRedrawInterval{200};

std::string clockText(double seconds)
{
    const auto whole = static_cast<unsigned long long>(std::llround(std::max(0.0, seconds)));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", whole / 60, whole % 60);
    return text;
}

std::string countText(std::uint64_t done, std::uint64_t total, const char* unit)
{
    return "  " + std::to_string(std::min(done, total)) + " / " + std::to_string(total) + " " + unit;
}

}  // namespace

std::string progressLine(const ProgressTotals& totals, const ProgressCounts& done, double elapsedSeconds)
{
    // A single run is shown by its steps, and several runs by how many have finished. A total of
    // zero shows as full.
    const bool bySteps = totals.runs == 1;
    const std::uint64_t total = bySteps ? totals.stepsPerRun : totals.runs;
    const std::uint64_t count = std::min(bySteps ? done.steps : done.runs, total);
    const double share = total ? double(count) / double(total) : 1.0;
    // Example: 30 of 120 runs is 0.25, which fills 10 of the 40 marks. After 60 s elapsed, the
    // line shows 3:00 left, since 60 × 0.75 / 0.25 = 180.
    const int filled = static_cast<int>(share * kBarWidth);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%5.1f%%", share * 100);
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] " + percent +
                       countText(count, total, bySteps ? "steps" : "runs");
    if (totals.points > 0)
        line += countText(done.points, totals.points, "points");
    line += "  " + clockText(elapsedSeconds) + " elapsed";
    if (share > 0 && share < 1)
        line += ", " + clockText(elapsedSeconds * (1 - share) / share) + " left";
    return line;
}

ProgressBar::ProgressBar(std::ostream& terminal, const ProgressTotals& totals, bool shown)
    : terminal_(terminal), totals_(totals)
{
    if (!shown)
        return;
    drawer_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        // wait_for returns true once finished_ is set, which ends the loop. A timeout, or a
        // spurious wake with finished_ still false, leads to a redraw.
        while (!wake_.wait_for(lock, kRedrawInterval, [this] { return finished_; }))
            draw();
    });
}

ProgressBar::~ProgressBar()
{
    if (!drawer_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    wake_.notify_one();
    drawer_.join();
    // A last draw after the join shows the final counts, which the thread may have missed.
    draw();
    terminal_ << '\n' << std::flush;
}

void ProgressBar::draw()
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    const ProgressCounts done{runsDone_.load(), pointsDone_.load(), stepsDone_.load()};
    // Spaces at the end wipe what a longer line before left.
    terminal_ << "\r" << progressLine(totals_, done, elapsed.count()) << "   " << std::flush;
}
