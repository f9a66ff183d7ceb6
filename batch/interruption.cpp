#include "batch/interruption.h"

#include <signal.h>

#include <atomic>

namespace {

// Written from the handler: it must be lock-free.
std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kWatched[] = {SIGINT, SIGTERM};
struct sigaction before[2];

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

}  // namespace

InterruptWatch::InterruptWatch()
{
    noted = 0;
    struct sigaction watch {};
    watch.sa_handler = noteSignal;
    sigemptyset(&watch.sa_mask);
    // System calls go on after the note: the runs look at the flag instead.
    watch.sa_flags = SA_RESTART;
    for (int k = 0; k < 2; ++k)
        sigaction(kWatched[k], &watch, &before[k]);
}

InterruptWatch::~InterruptWatch()
{
    for (int k = 0; k < 2; ++k)
        sigaction(kWatched[k], &before[k], nullptr);
}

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
