#include "batch/interruption.h"

#include <atomic>

namespace {

// Written from the handler: it must be lock-free.
std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kWatched[] = {SIGINT, SIGTERM};

void noteSignal(int signal)
{
    int none = 0;
    if (noted.compare_exchange_strong(none, signal))
        return;
    // The second signal: what the signal does by default, now.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Noted before the catch begins, so that no signal finds the note of an
// earlier watch.
int clearedNote()
{
    noted = 0;
    // System calls go on after the note: the runs look at the flag instead.
    return SA_RESTART;
}

}  // namespace

StopSignalCatch::StopSignalCatch(void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    for (int k = 0; k < 2; ++k)
        sigaction(kWatched[k], &action, &before_[k]);
}

StopSignalCatch::~StopSignalCatch()
{
    for (int k = 0; k < 2; ++k)
        sigaction(kWatched[k], &before_[k], nullptr);
}

InterruptWatch::InterruptWatch() : catch_(noteSignal, clearedNote()) {}

bool stopRequested() { return noted.load(std::memory_order_relaxed) != 0; }

void requestStop()
{
    int none = 0;
    noted.compare_exchange_strong(none, SIGINT);
}

void forgetStopRequest() { noted = 0; }

int interruptedExitCode()
{
    const int signal = noted.load();
    return signal ? 128 + signal : 0;
}
