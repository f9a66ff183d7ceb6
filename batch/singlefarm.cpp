// The farm of a build without MPI: every run on this process's threads.
#include <cstdlib>
#include <iostream>

#include "batch/batchrunner.h"
#include "batch/launcher.h"
#include "batch/mpifarm.h"
#include "batch/threadfarm.h"

MpiJob::MpiJob(int&, char**&)
{
    if (!startedAsRank())
        return;
    // Every rank would run the whole job and write the same files.
    if (startedAsFirstRank())
        tell(std::cerr, kNoMpiNote);
    std::exit(kExitRefused);
}

MpiJob::~MpiJob() = default;

bool farmHasMpi() { return false; }

bool isFarmLeader() { return true; }

bool farmHasOtherRanks() { return false; }

int shareLeaderVerdict(int verdict) { return verdict; }

void shareLeaderText(std::string&) {}

void farmRuns(std::uint64_t count, unsigned threads, const RunWork& work, const ResultSink& sink)
{
    OrderedSink ordered(sink);
    runAlone(count, threads, work, ordered);
}
