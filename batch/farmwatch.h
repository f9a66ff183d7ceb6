#pragma once
#include <atomic>
#include <cstdint>

#include "batch/interruption.h"

// The watch over the ranks of an MPI job: the clock of running time, what the
// leader knows of each rank in a form that a signal handler may read, the
// stop signals while the farm runs, and the one line a lost or stopped job
// ends with.

// Times in milliseconds of the monotonic clock, which a signal handler may read.
std::int64_t nowMs();

// The most time that counts between two looks of a watcher. Longer, the
// watcher itself was not running (the whole job stopped and continued, by
// SIGSTOP and SIGCONT, Slurm's suspend or gang scheduling): the others were
// silent for as long through no fault of theirs.
constexpr std::int64_t kLongestLookGapMs = 1000;

// The time a watcher has been running, in milliseconds: the monotonic
// clock with every gap between two looks cut to kLongestLookGapMs.
class RunningClock {
public:
    RunningClock() : lastLookMs_(nowMs()) {}
    // Takes a look; returns the running time now.
    std::int64_t look();
    // The running time at the last look; a signal handler may read it.
    std::int64_t atLastLook() const { return runningMs_; }

private:
    std::int64_t lastLookMs_;
    std::atomic<std::int64_t> runningMs_{0};
};

// What the leader knows of one rank: lock-free atomics only. Times are of the
// leader's running clock.
struct RankWatch {
    std::atomic<std::int64_t> lastHeardMs{0};
    // Handed runs whose results have not come back, or may still ask for more.
    std::atomic<bool> owing{false};
    std::atomic<bool> stopping{false};
};

// Of the ranks 1 .. count - 1 that owe results and have not said that they
// were told to stop, the one silent longest at `now`, if longer than
// silenceMs; 0 when none is.
int silentRank(const RankWatch* watches, int count, std::int64_t now, std::int64_t silenceMs);

// While it lives, the leader's watches are the ones the stop signal handler
// reads (one leader at a time).
class PublishedWatches {
public:
    PublishedWatches(const RankWatch* watches, int count, const RunningClock& clock);
    ~PublishedWatches();
    PublishedWatches(const PublishedWatches&) = delete;
    PublishedWatches& operator=(const PublishedWatches&) = delete;
};

// How a rank of a farm ends before the job is done.
enum class FarmEndKind {
    // The leader: a rank that died or was killed, a rank that stopped
    // answering (number: the rank), told to stop (number: the signal).
    RankDied,
    RankSilent,
    Stopped,
    // A worker: its leader fell silent; it was told to stop (number: the
    // signal) and said so to the leader.
    LeaderSilent,
    WorkerStopped,
};

struct FarmEnd {
    FarmEndKind kind;
    long number;
    bool operator==(const FarmEnd& other) const { return kind == other.kind && number == other.number; }
};

// The process's end: the leader writes one line "vellomar-batch: …" to
// standard error; every rank ends with exit code 1 at once, without
// MPI_Finalize, which would wait for a lost rank. A worker that was told to
// stop first gives the leader time to read its word: a launcher that sees a
// rank end with an error kills the others, the leader among them, at once.
[[noreturn]] void endFarmProcess(FarmEnd end);

// The signal that asked the farm to stop since the catch began; 0 when none.
int farmStopSignal();

// Catches SIGTERM and SIGINT while the farm of a job runs, and gives them
// back after. The launcher ends a job with SIGTERM (or forwards Ctrl-C as
// SIGINT). On the leader a rank that is already silent then is the one that
// died, and is named at once: mpirun follows with SIGKILL within a moment.
// Otherwise each rank notes the signal and ends in its own time.
class FarmStopWatch {
public:
    FarmStopWatch();

private:
    StopSignalCatch catch_;
};
