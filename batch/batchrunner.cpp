#include "batch/batchrunner.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/mpifarm.h"
#include "batch/progressbar.h"
#include "batch/replicarun.h"
#include "batch/startlattice.h"
#include "files/latticefile.h"
#include "files/pendingfile.h"
#include "model/ownedlattice.h"
#include "platform/platform.h"

namespace {

struct Replica {
    std::uint32_t seed = 0;
    RunOutcome outcome;
    std::uint64_t cellCount = 0;
    bool ran = false;
};

// What every replica shares: the options, the lattice read from --input (none
// for a random start) and the progress counter.
struct BatchPlan {
    const BatchOptions& options;
    const OwnedLattice* fileLattice;
    RunLimits limits;
    std::atomic<std::uint64_t>& stepsDone;
};

// The replica's start: a copy of the file's lattice, or a fresh lattice
// filled at random from the replica's own generator, as the Random command
// fills it. cells is null when there was no memory for it.
OwnedLattice startLattice(const BatchPlan& plan, std::uint32_t& generatorState)
{
    const BatchOptions& options = plan.options;
    if (plan.fileLattice) {
        const OwnedLattice& file = *plan.fileLattice;
        OwnedLattice copy(file.width, file.height);
        if (copy.cells)
            std::memcpy(copy.cells[0], file.cells[0], file.cellCount());
        return copy;
    }
    OwnedLattice lattice(options.width, options.height);
    if (lattice.cells)
        randomFill(lattice.cells, options.width, options.height, options.probOne, generatorState);
    return lattice;
}

// Runs replica k on a lattice and a generator of its own. The lattice is
// handed back through finalLattice when asked for.
Replica runOne(const BatchPlan& plan, std::uint32_t k, const SampleSink& sample, OwnedLattice* finalLattice)
{
    Replica replica;
    replica.seed = plan.options.seed + k;
    try {
        std::uint32_t generatorState = replica.seed;
        OwnedLattice lattice = startLattice(plan, generatorState);
        if (!lattice.cells)
            return replica;
        replica.cellCount = lattice.cellCount();
        replica.outcome = runReplica(lattice.cells, lattice.width, lattice.height, generatorState,
                                     plan.options.probBelief, plan.limits, plan.options.every, sample, plan.stepsDone);
        replica.ran = true;
        if (finalLattice)
            *finalLattice = std::move(lattice);
    } catch (const std::bad_alloc&) {
        // Not run: reported as out of memory.
    }
    return replica;
}

unsigned threadCount(const BatchOptions& options)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned wanted = options.threads ? options.threads : cores;
    return static_cast<unsigned>(std::min<std::uint64_t>(wanted, options.replicas));
}

// A line of the CSV: the step and the share of cells holding 1, the share
// written as the shortest text that reads back as the same double.
void writeSample(std::FILE* csv, std::uint64_t step, std::uint64_t ones, std::uint64_t cellCount)
{
    char share[32];
    const auto written = std::to_chars(share, share + sizeof share, double(ones) / double(cellCount));
    *written.ptr = '\0';
    std::fprintf(csv, "%llu,%s\n", static_cast<unsigned long long>(step), share);
}

std::string summaryLine(const Replica& replica)
{
    const RunOutcome& outcome = replica.outcome;
    const char* consensus = outcome.ones == 0 ? "0" : outcome.ones == replica.cellCount ? "1" : "none";
    return std::to_string(replica.seed) + "," + std::to_string(outcome.steps) + "," + std::to_string(outcome.ones) +
           "," + consensus;
}

// A folder in the place of a file is found out only at the end, when the
// rename fails: better to know before the run.
bool isFolder(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

// Whether a file can be written beside path and put in its place.
bool canReplace(const std::string& path) { return !isFolder(path) && PendingFile(path).isOpen(); }

int refuse(std::ostream& err, const std::string& message, int exitCode)
{
    err << "vellomar-batch: " << message << '\n';
    return exitCode;
}

// Runs the replicas on the threads of this process and, in an MPI job, of
// every rank. The leader prints each line as soon as it and every line
// before it are done, each line whole, so a job that is cut short leaves
// whole lines.
int runReplicaSet(const BatchPlan& plan, unsigned threads, std::ostream& out, std::ostream& err)
{
    const std::uint32_t firstSeed = plan.options.seed;
    const RunWork work = [&](std::uint64_t k) {
        const Replica replica = runOne(plan, static_cast<std::uint32_t>(k), SampleSink(), nullptr);
        return replica.ran ? summaryLine(replica) : std::string();
    };
    // No line after the first replica that could not run.
    std::optional<std::uint32_t> failedSeed;
    const ResultSink sink = [&](std::uint64_t k, const std::string& line) {
        if (line.empty() && !failedSeed)
            failedSeed = firstSeed + static_cast<std::uint32_t>(k);
        if (!failedSeed)
            out << line << '\n' << std::flush;
    };
    out << "seed,steps,ones,consensus\n" << std::flush;
    farmRuns(plan.options.replicas, threads, work, sink);
    if (failedSeed)
        return refuse(err, "out of memory for the lattice of seed " + std::to_string(*failedSeed), kExitFailed);
    return kExitDone;
}

}  // namespace

int runBatch(const BatchOptions& options, std::ostream& out, std::ostream& err, bool showProgress)
{
    OwnedLattice fileLattice;
    if (!options.input.empty()) {
        std::string error;
        if (!readStartLattice(options.input, fileLattice, error))
            return refuse(err, error, kExitRefused);
    }
    // The single run, with its files, is the leader's alone.
    if (options.replicas == 1 && !isFarmLeader())
        return kExitDone;
    // Both files are tried before the run, so a name that cannot be written
    // is refused at once rather than after hours of steps.
    std::optional<PendingFile> csv;
    if (!options.csv.empty()) {
        if (!isFolder(options.csv))
            csv.emplace(options.csv);
        if (!csv || !csv->isOpen())
            return refuse(err, "cannot write " + options.csv, kExitRefused);
        std::fputs("step,ones_fraction\n", csv->stream());
    }
    // A device or a pipe is written in place and not opened ahead: a pipe's
    // reader would see it close.
    const std::string& output = options.output;
    if (!output.empty() && !platformIsSpecialFile(output.c_str()) && !canReplace(output))
        return refuse(err, "cannot write " + output, kExitRefused);

    Replica replica;
    OwnedLattice finalLattice;
    {
        const RunLimits limits{options.steps, options.untilConsensus};
        const std::uint64_t mostSteps = std::numeric_limits<std::uint64_t>::max();
        const std::uint64_t totalSteps =
            limits.steps <= mostSteps / options.replicas ? limits.steps * options.replicas : mostSteps;
        ProgressBar progress(err, totalSteps, showProgress);
        const BatchPlan plan{options, options.input.empty() ? nullptr : &fileLattice, limits, progress.stepsDone()};
        if (options.replicas > 1)
            return runReplicaSet(plan, threadCount(options), out, err);
        // The single run is the one that may keep a CSV and its final lattice.
        const std::uint64_t cellCount =
            plan.fileLattice ? fileLattice.cellCount() : std::uint64_t(options.width) * options.height;
        SampleSink sample;
        if (csv)
            sample = [&](std::uint64_t step, std::uint64_t ones) {
                writeSample(csv->stream(), step, ones, cellCount);
            };
        replica = runOne(plan, 0, sample, &finalLattice);
    }
    if (!replica.ran)
        return refuse(err, "out of memory for the lattice of seed " + std::to_string(replica.seed), kExitFailed);

    if (!output.empty() &&
        !writeLatticeFile(output.c_str(), finalLattice.width, finalLattice.height, finalLattice.cells))
        return refuse(err, "cannot write " + options.output, kExitFailed);
    if (csv && !csv->commit())
        return refuse(err, "cannot write " + options.csv, kExitFailed);

    out << "seed,steps,ones,consensus\n" << summaryLine(replica) << '\n';
    return kExitDone;
}
