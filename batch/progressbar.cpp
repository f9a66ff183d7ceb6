#include "batch/progressbar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kBarWidth = 40;
constexpr std::chrono::milliseconds kRedrawInterval{200};

}  // namespace

ProgressBar::ProgressBar(std::ostream& terminal, std::uint64_t totalSteps, bool shown)
    : terminal_(terminal), totalSteps_(totalSteps)
{
    if (!shown)
        return;
    drawer_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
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
    draw();
    terminal_ << '\n' << std::flush;
}

void ProgressBar::draw()
{
    const std::uint64_t done = std::min(stepsDone_.load(), totalSteps_);
    const double share = totalSteps_ ? double(done) / double(totalSteps_) : 1.0;
    const int filled = static_cast<int>(share * kBarWidth);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%5.1f%%", share * 100);
    terminal_ << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] " << percent
              << "  " << done << " / " << totalSteps_ << " steps" << std::flush;
}
