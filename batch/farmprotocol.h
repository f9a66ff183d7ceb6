#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "batch/farmlink.h"
#include "batch/farmwatch.h"
#include "batch/mpifarm.h"

// The farm's protocol between the leader (rank 0) and its workers, over any
// link. The leader hands out run indices one at a time to whichever thread of
// any rank is free and sinks the results in index order; it watches every
// rank and ends the job when one is lost.

// Messages from a worker to the leader: its number of threads as a 32-bit
// count (answered by up to that many indices), a result as its 64-bit index
// and its bytes (answered by the next index or by none), a sign of life, and
// word that it was told to stop. The leader's answers are 64-bit indices.
enum FarmTag : int { kHello = 1, kResult, kAlive, kStopping, kIndices };

// The protocol's times, in milliseconds.
struct FarmTimes {
    // A worker that is busy still says so this often, so that the leader can
    // tell a long run from a lost rank.
    std::int64_t alivePeriodMs = 100;
    // Silence after which a rank counts as lost: long enough for a loaded
    // node or a slow network, short enough that a hung job ends the same
    // afternoon.
    std::int64_t silenceLimitMs = 10000;
    // When the launcher ends a job because a rank died, it stops the others
    // with SIGTERM (mpirun a second after the death, and SIGKILL a moment
    // later): a rank silent for this long by then is the one that died. The
    // others say that they were told to stop.
    std::int64_t silenceOfTheDeadMs = 300;
    // How long the leader, told to stop, waits for that word from every rank.
    std::int64_t stoppingWaitMs = 1000;
};

// What a rank of the protocol looks at beside its link.
struct FarmSettings {
    FarmTimes times;
    // The signal that asked this rank to stop; 0 while none has.
    std::function<int()> stopSignal;
    // Ends the rank before the job is done; it does not return (the MPI job
    // ends the process, a test throws).
    std::function<void(FarmEnd)> end;
};

// The leader's verdict or text, handed to every rank in place of theirs.
int shareLeaderVerdict(FarmLink& link, int verdict);

// Runs 0 .. count - 1 as farmRuns does (mpifarm.h), over the link: `threads`
// at a time on each rank; results reach the sink on the leader only.
void farmOverLink(FarmLink& link, std::uint64_t count, unsigned threads, const RunWork& work, const ResultSink& sink,
                  const FarmSettings& settings);
