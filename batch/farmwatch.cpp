/*
 * Keeps the process-wide state that the stop signal handler reads, and the code that ends a farm's
 * rank. The handler records the signal and, on the leader, names a rank that is already silent.
 * PublishedWatches hands the leader's watches and clock to the handler for the leader's lifetime.
 * sayAndEnd builds its line in a fixed buffer and writes it with one write call before _Exit,
 * without allocating.
 */
#include "batch/farmwatch.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "batch/farmprotocol.h"

namespace {

// Written by the handler and read by farmStopSignal.
volatile std::sig_atomic_t stopSignal = 0;

// The leader's watches, for the signal handler.
const RankWatch* rankWatches = nullptr;
// Zero means no leader is published, and the handler then only records the signal.
std::atomic<int> watchedRanks{0};
const RunningClock* leaderClock = nullptr;

// What is said of a lost rank, after its number.
constexpr const char* kDied = " died or was killed; the lines written so far are complete";
constexpr const char* kSilent = " stopped answering; the lines written so far are complete";

// Appends text to a line being built, within its capacity.
void append(char* line, std::size_t& length, std::size_t capacity, const char* text)
{
    for (; *text && length < capacity; ++text)
        line[length++] = *text;
}

// The do-while writes "0" for zero. Digits come out lowest first and are copied back in reverse:
// 305 collects 5, 0, 3 and writes 305.
void appendNumber(char* line, std::size_t& length, std::size_t capacity, long number)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0 && length < capacity)
        line[length++] = digits[--count];
}

// Writes "vellomar-batch: <head><number><tail>" to standard error and ends
// the process at once. Safe in a signal handler. The results sunk so far stay
// whole: each one went out in one write.
[[noreturn]] void sayAndEnd(const char* head, long number, const char* tail)
{
    char line[256];
    // One byte is kept back for the newline.
    const std::size_t capacity = sizeof line - 1;
    std::size_t length = 0;
    append(line, length, capacity, "vellomar-batch: ");
    append(line, length, capacity, head);
    appendNumber(line, length, capacity, number);
    append(line, length, capacity, tail);
    line[length++] = '\n';
    const ssize_t ignored = ::write(STDERR_FILENO, line, length);
    static_cast<void>(ignored);
    std::_Exit(1);
}

extern "C" void onStopSignal(int signal)
{
    stopSignal = signal;
    const int count = watchedRanks;
    if (count == 0)
        return;
    // The handler cannot see the settings, so it uses the default silenceOfTheDeadMs.
    if (const int rank = silentRank(rankWatches, count, leaderClock->atLastLook(), FarmTimes{}.silenceOfTheDeadMs))
        sayAndEnd("rank ", rank, kDied);
}

}  // namespace

std::int64_t nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::int64_t RunningClock::look()
{
    const std::int64_t now = nowMs();
    // A 5-second suspension between two looks adds only 1000 ms.
    runningMs_ += std::min(now - lastLookMs_, kLongestLookGapMs);
    lastLookMs_ = now;
    return runningMs_;
}

int silentRank(const RankWatch* watches, int count, std::int64_t now, std::int64_t silenceMs)
{
    int silent = 0;
    // Starting from silenceMs, only a strictly longer silence is picked, and of those the longest.
    std::int64_t longest = silenceMs;
    for (int rank = 1; rank < count; ++rank) {
        const RankWatch& watch = watches[rank];
        const std::int64_t silence = now - watch.lastHeardMs;
        if (watch.owing && !watch.stopping && silence > longest) {
            silent = rank;
            longest = silence;
        }
    }
    return silent;
}

PublishedWatches::PublishedWatches(const RankWatch* watches, int count, const RunningClock& clock)
{
    // The clock and watches are set before the count and cleared after it, since the handler reads
    // the count first and treats 0 as nothing published.
    leaderClock = &clock;
    rankWatches = watches;
    watchedRanks = count;
}

PublishedWatches::~PublishedWatches()
{
    watchedRanks = 0;
    rankWatches = nullptr;
    leaderClock = nullptr;
}

void endFarmProcess(FarmEnd end)
{
    switch (end.kind) {
    case FarmEndKind::RankDied:
        sayAndEnd("rank ", end.number, kDied);
    case FarmEndKind::RankSilent:
        sayAndEnd("rank ", end.number, kSilent);
    case FarmEndKind::Stopped:
        sayAndEnd("stopped by signal ", end.number, "");
    case FarmEndKind::WorkerStopped:
        // A worker waits 2000 ms, longer than the leader's stopping wait, so its kStopping is read
        // before the launcher sees it exit.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * FarmTimes{}.stoppingWaitMs));
        break;
    case FarmEndKind::LeaderSilent:
        break;
    }
    std::_Exit(1);
}

int farmStopSignal() { return stopSignal; }

FarmStopWatch::FarmStopWatch() : catch_(onStopSignal, 0) {}
