#include "batch/sweep.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "batch/batchrunner.h"
#include "batch/interruption.h"
#include "batch/memorycheck.h"
#include "batch/mpifarm.h"
#include "batch/outputnames.h"
#include "batch/plots.h"
#include "batch/progressbar.h"
#include "batch/runpath.h"
#include "batch/sweepresume.h"
#include "batch/workshare.h"
#include "files/pendingfile.h"
#include "platform/platform.h"
#include "model/ownedlattice.h"
#include "model/pcg64generator.h"
#include "text/printable.h"
#include "text/wholecount.h"

namespace {

namespace fs = std::filesystem;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string pointColumns(const SweepPlan& plan, const SweepPoint& point)
{
    return std::to_string(point.size.width) + "," + std::to_string(point.size.height) + "," + point.p1.text + "," +
           plan.belief.text;
}

// The point's columns of observables.csv: width,height,p1,belief,generator,sites.
std::string observedPointColumns(const SweepPlan& plan, const SweepPoint& point)
{
    return pointColumns(plan, point) + "," + generatorName(plan.generator) + "," + sitesName(point.sites);
}

// The columns after a point's: how the runs drew.
std::string choiceColumns(const SweepPlan& plan, const SweepPoint& point)
{
    return std::string(",") + generatorName(plan.generator) + "," + sitesName(point.sites);
}

// The column that ends the rows of every file: the edges, added last so the
// columns before keep their places.
std::string boundaryColumn(const SweepPoint& point) { return std::string(",") + boundaryName(point.boundary); }

// Run k of the plan with the generator made from its seed.
template <typename Generator>
void computeRunWith(const SweepPlan& plan, SweepRun& run, Generator& generator, std::atomic<std::uint64_t>& stepsDone)
{
    const SweepPoint& point = plan.points[run.index / plan.replicas];
    const std::uint32_t width = point.size.width;
    const std::uint32_t height = point.size.height;
    const RunLimits limits{plan.maxSteps, true, point.sites, point.boundary};
    const float belief = static_cast<float>(plan.belief.value);
    if (!latticeSizeAllowed(width, height)) {
        // Past a byte lattice's cells, as bits alone (--observe is refused with such a size).
        BitLattice bits(width, height);
        if (!bits.fillRandom(static_cast<float>(point.p1.value), generator, stopRequested)) {
            run.outcome.stopped = true;
            return;
        }
        run.outcome = runReplicaOnBits(bits, generator, belief, limits, stepsDone);
        run.finished = !run.outcome.stopped;
        run.consensus = consensusOf(run.outcome.ones, std::uint64_t(width) * height, run.outcome.cycled);
        return;
    }
    OwnedLattice lattice(width, height);
    if (!lattice.cells)
        return;
    // As --p1 is taken: the double its text reads as, narrowed to float.
    randomFill(lattice.cells, width, height, static_cast<float>(point.p1.value), generator);
    if (plan.observeTimes.empty()) {
        run.outcome = runReplica(lattice.cells, width, height, generator, belief, limits, 1, SampleSink(), stepsDone);
    } else {
        const std::vector<ObserveStep> observeSteps = sweepObserveSteps(plan, point);
        std::vector<std::uint64_t> steps;
        for (const ObserveStep& at : observeSteps)
            steps.push_back(at.step);
        LatticeObservables observed(lattice.cells, width, height, point.boundary);
        run.observations.resize(steps.size());
        RunObservation last;
        const SampleSink sample = [&](std::uint64_t step, std::uint64_t, bool) {
            last = {true, observed.counts(), observed.clusters()};
            const auto at = std::lower_bound(steps.begin(), steps.end(), step);
            if (at != steps.end() && *at == step)
                run.observations[std::size_t(at - steps.begin())] = last;
        };
        run.outcome = runReplica(lattice.cells, width, height, generator, belief, limits, SampleSteps(steps), sample,
                                 stepsDone, &observed);
        // A run at consensus no longer changes: its final lattice stands for
        // every later step. One stopped at its most steps, or in a cycle,
        // stands for none.
        const Consensus reached = consensusOf(run.outcome.ones, lattice.cellCount(), run.outcome.cycled);
        if (reached == Consensus::Ones || reached == Consensus::Zeros)
            for (std::size_t k = 0; k < steps.size(); ++k)
                if (steps[k] > run.outcome.steps)
                    run.observations[k] = last;
    }
    run.finished = !run.outcome.stopped;
    run.consensus = consensusOf(run.outcome.ones, lattice.cellCount(), run.outcome.cycled);
}

}  // namespace

const char* const kRunsHeader = "width,height,p1,belief,seed,steps,ones,consensus,generator,sites,boundary";

SweepPlan sweepPlanOf(const SweepOptions& options)
{
    SweepPlan plan;
    // A site choice's points of one size and edges stay together, so each is one
    // unbroken curve in the pictures.
    for (const LatticeSize& size : options.sizes)
        for (const Boundary boundary : options.boundaries)
            for (const SiteChoice sites : options.sites)
                for (const ProbabilityValue& p1 : options.probabilities)
                    plan.points.push_back({size, p1, sites, boundary});
    plan.belief = options.belief;
    plan.generator = options.generator;
    plan.replicas = options.replicas;
    plan.seed = options.seed;
    plan.maxSteps = options.maxSteps;
    plan.observeTimes = options.observeTimes;
    return plan;
}

std::vector<ObserveStep> sweepObserveSteps(const SweepPlan& plan, const SweepPoint& point)
{
    return observeStepsOf(plan.observeTimes, std::uint64_t(point.size.width) * point.size.height);
}

SweepRun computeSweepRun(const SweepPlan& plan, std::uint64_t k, std::atomic<std::uint64_t>& stepsDone)
{
    SweepRun run;
    run.index = k;
    run.seed = plan.seed + static_cast<std::uint32_t>(k % plan.replicas);
    runWithGenerator(plan.generator, run.seed,
                     [&](auto& generator) { computeRunWith(plan, run, generator, stepsDone); });
    return run;
}

std::string sweepSummaryRow(const SweepPlan& plan, std::uint64_t p, const PointTally& tally)
{
    const SweepPoint& point = plan.points[p];
    return summaryRow(pointColumns(plan, point), tally, std::uint64_t(point.size.width) * point.size.height) +
           choiceColumns(plan, point) + "," + std::to_string(tally.cycles) + boundaryColumn(point) + "\n";
}

std::string sweepRunRow(const SweepPlan& plan, const SweepRun& run)
{
    const SweepPoint& point = plan.points[run.index / plan.replicas];
    return pointColumns(plan, point) + "," + std::to_string(run.seed) + "," + std::to_string(run.outcome.steps) +
           "," + std::to_string(run.outcome.ones) + "," + consensusText(run.consensus) + choiceColumns(plan, point) +
           boundaryColumn(point);
}

void putValue(ValueWriter& writer, const SweepRun& run)
{
    writer.put(run.index);
    writer.put(run.seed);
    putValue(writer, run.outcome);
    writer.put(run.consensus);
    writer.put(run.observations.size());
    for (const RunObservation& seen : run.observations) {
        const ObservedCounts& c = seen.counts;
        writer.put(seen.seen);
        for (const std::uint64_t count :
             {c.ones, c.activeBonds, c.unchanged, c.flipped, seen.clusters.clusters, seen.clusters.largest})
            writer.put(count);
    }
    // Last, so that bytes cut short never read as a finished run.
    writer.put(run.finished);
}

void getValue(ValueReader& reader, SweepRun& run)
{
    std::size_t observed = 0;
    if (!reader.get(run.index) || !reader.get(run.seed) || !getValue(reader, run.outcome) ||
        !reader.get(run.consensus) || !reader.get(observed))
        return;
    for (std::size_t k = 0; k < observed; ++k) {
        RunObservation seen;
        ObservedCounts& c = seen.counts;
        if (!reader.get(seen.seen))
            return;
        for (std::uint64_t* field :
             {&c.ones, &c.activeBonds, &c.unchanged, &c.flipped, &seen.clusters.clusters, &seen.clusters.largest})
            if (!reader.get(*field))
                return;
        run.observations.push_back(seen);
    }
    reader.get(run.finished);
}

namespace {

// The folder and runs.csv with its header, made before any run so that a
// folder that cannot be written is refused at once. A resumed sweep goes on
// with the files it finds instead, from run `start`, its rows up to
// `keptRows` kept.
struct SweepFiles {
    std::string runsPath;
    std::string summaryPath;
    std::string observablesPath;
    std::unique_ptr<std::FILE, FileCloser> runs;
    // Where the last whole row of runs.csv ends.
    long wholeEnd = 0;
    // With --observe only.
    std::unique_ptr<std::FILE, FileCloser> observables;
    std::uint64_t start = 0;
    std::uint64_t keptRows = 0;
    // The rows of the runs before `start`, read back.
    std::vector<SweepRun> runsBefore;
};

// The whole lines of the file, and where the last of them ends; a partly
// written last line is left out. A file that is missing or holds no more
// than a part of the header (a sweep stopped as it began) reads as the
// header alone. False when the file cannot be read.
bool readWholeLines(const std::string& path, const std::string& header, std::vector<std::string>& lines, long& end)
{
    std::ifstream in(path, std::ios::binary);
    std::error_code missing;
    if (!in && !fs::exists(path, missing) && !missing) {
        lines.push_back(header);
        end = long(header.size() + 1);
        return true;
    }
    if (!in)
        return false;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (text.size() <= header.size() && header.compare(0, text.size(), text) == 0)
        text = header + "\n";
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    end = long(from);
    return !in.bad();
}

std::FILE* openRowFile(const std::string& path, const std::string& header);

// Opens a row file to go on after its first `end` bytes, unbuffered as
// openRowFile; one that is missing or shorter starts again with its header.
std::FILE* continueRowFile(const std::string& path, const std::string& header, long end)
{
    std::error_code missing;
    const std::uintmax_t size = fs::file_size(path, missing);
    if (end == long(header.size() + 1) && (missing || size < std::uintmax_t(end)))
        return openRowFile(path, header);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "r+b"));
    if (!file || std::fseek(file.get(), end, SEEK_SET) != 0 || !platformTruncateHere(file.get()))
        return nullptr;
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return file.release();
}

// Run k of the plan as its row of runs.csv tells it; false when the row is
// not one this plan writes for run k.
bool runOfRow(const SweepPlan& plan, std::uint64_t k, const std::string& row, SweepRun& run)
{
    run.index = k;
    run.seed = plan.seed + static_cast<std::uint32_t>(k % plan.replicas);
    std::vector<std::string> columns;
    std::size_t from = 0;
    for (std::size_t at; (at = row.find(',', from)) != std::string::npos; from = at + 1)
        columns.push_back(row.substr(from, at - from));
    columns.push_back(row.substr(from));
    static const std::size_t columnCount = [] {
        const std::string header = kRunsHeader;
        return std::size_t(std::count(header.begin(), header.end(), ',')) + 1;
    }();
    if (columns.size() != columnCount || !parseWholeCount(columns[5], run.outcome.steps) ||
        !parseWholeCount(columns[6], run.outcome.ones))
        return false;
    for (const Consensus consensus : {Consensus::Ones, Consensus::Zeros, Consensus::None, Consensus::Cycle})
        if (columns[7] == consensusText(consensus))
            run.consensus = consensus;
    run.outcome.cycled = run.consensus == Consensus::Cycle;
    run.finished = true;
    return sweepRunRow(plan, run) == row;
}

// Goes on with the rows of an interrupted sweep: the whole rows of runs.csv
// are kept, a partly written last one goes; the runs of the point they end
// in are run again for their observations when the sweep observes, and
// from the point whose observables.csv rows are not all written.
int continueSweepFiles(const SweepPlan& plan, SweepFiles& files, std::ostream& err)
{
    std::vector<std::string> rows;
    long runsEnd = 0;
    if (!readWholeLines(files.runsPath, kRunsHeader, rows, runsEnd) || rows.empty() || rows[0] != kRunsHeader)
        return refuse(err, "cannot go on with " + files.runsPath + ": it is not the runs.csv of a sweep", kExitRefused);
    rows.erase(rows.begin());
    if (rows.size() > plan.runCount())
        return refuse(err, "cannot go on with " + files.runsPath + ": it has more rows than the sweep has runs",
                      kExitRefused);
    files.keptRows = rows.size();
    std::uint64_t points = files.keptRows / plan.replicas;
    long observablesEnd = 0;
    if (!plan.observeTimes.empty()) {
        std::vector<std::string> lines;
        if (!readWholeLines(files.observablesPath, observablesCsvHeader(), lines, observablesEnd) || lines.empty() ||
            lines[0] != observablesCsvHeader())
            return refuse(err, "cannot go on with " + files.observablesPath + ": it is not the observables.csv of a sweep",
                          kExitRefused);
        // Each point writes a row per time, all at once.
        const std::uint64_t pointsObserved = (lines.size() - 1) / plan.observeTimes.size();
        points = std::min(points, pointsObserved);
        observablesEnd = 0;
        for (std::uint64_t line = 0; line <= points * plan.observeTimes.size(); ++line)
            observablesEnd += long(lines[line].size() + 1);
        files.start = points * plan.replicas;
    } else {
        files.start = files.keptRows;
    }
    files.runsBefore.resize(files.start);
    for (std::uint64_t k = 0; k < files.keptRows; ++k) {
        SweepRun run;
        if (!runOfRow(plan, k, rows[k], run))
            return refuse(err, "cannot go on with " + files.runsPath + ": row " + std::to_string(k + 2) +
                                   " is not a row of this sweep",
                          kExitRefused);
        if (k < files.start)
            files.runsBefore[k] = run;
    }
    files.runs.reset(continueRowFile(files.runsPath, kRunsHeader, runsEnd));
    if (!files.runs)
        return refuse(err, "cannot write " + files.runsPath, kExitRefused);
    files.wholeEnd = runsEnd;
    if (!plan.observeTimes.empty()) {
        files.observables.reset(continueRowFile(files.observablesPath, observablesCsvHeader(), observablesEnd));
        if (!files.observables)
            return refuse(err, "cannot write " + files.observablesPath, kExitRefused);
    }
    return kExitDone;
}

// A file that grows a whole row at a time, in place and unbuffered (one
// write a row), so that every row finished before an interruption stays.
std::FILE* openRowFile(const std::string& path, const std::string& header)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w"));
    if (!file)
        return nullptr;
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    if (std::fprintf(file.get(), "%s\n", header.c_str()) < 0)
        return nullptr;
    return file.release();
}

bool writeRows(std::FILE* file, const std::string& rows)
{
    return std::fwrite(rows.data(), 1, rows.size(), file) == rows.size();
}

int openSweepFiles(const SweepOptions& options, const SweepPlan& plan, SweepFiles& files, std::ostream& err)
{
    std::error_code ignored;
    fs::create_directories(options.folder, ignored);
    if (!fs::is_directory(options.folder, ignored))
        return refuse(err, "cannot make the folder " + options.folder, kExitRefused);
    files.runsPath = (fs::path(options.folder) / "runs.csv").string();
    files.summaryPath = (fs::path(options.folder) / "summary.csv").string();
    files.observablesPath = (fs::path(options.folder) / "observables.csv").string();
    // Links in the folder could lead two of its files to one.
    std::vector<NamedOutput> outputs{{"runs.csv", files.runsPath},
                                     {"summary.csv", files.summaryPath},
                                     {"observables.csv", files.observablesPath}};
    for (const std::string& name : sweepPlotFileNames())
        outputs.push_back({name, (fs::path(options.folder) / name).string()});
    const std::string shared = sharedOutputFile(outputs);
    if (!shared.empty())
        return refuse(err, shared, kExitRefused);
    // The folder holds one study: whatever an earlier sweep wrote here goes
    // before the first row, so that no summary or picture of it is ever
    // left beside these rows.
    // A resumed sweep keeps its rows and options, once they are found to be this sweep's.
    if (options.resume) {
        const int verdict = continueSweepFiles(plan, files, err);
        if (verdict != kExitDone)
            return verdict;
    }
    for (const NamedOutput& output : outputs) {
        std::error_code error;
        if (options.resume && output.path == files.observablesPath)
            continue;
        if (output.path != files.runsPath && !fs::remove(output.path, error) && error)
            return refuse(err, "cannot remove " + output.path + " of an earlier sweep: " + error.message(),
                          kExitRefused);
    }
    if (options.resume)
        return kExitDone;
    const std::string optionsPath = (fs::path(options.folder) / kSweepOptionsFile).string();
    if (!writeWholeFile(optionsPath, sweepOptionsText(options.given)))
        return refuse(err, "cannot write " + optionsPath, kExitRefused);
    files.runs.reset(openRowFile(files.runsPath, kRunsHeader));
    if (!files.runs)
        return refuse(err, "cannot write " + files.runsPath, kExitRefused);
    files.wholeEnd = std::ftell(files.runs.get());
    if (!options.observeTimes.empty()) {
        files.observables.reset(openRowFile(files.observablesPath, observablesCsvHeader()));
        if (!files.observables)
            return refuse(err, "cannot write " + files.observablesPath, kExitRefused);
    }
    return kExitDone;
}

// What a sweep holds while it runs, beyond its runs' lattices: the plan and
// the summary rows of every point, and the consensus steps of one point.
struct SweepState {
    SweepPlan plan;
    std::string summary;
    PointTally tally;
};

// The state of the sweep with room for everything it will hold, or false
// when that does not fit in memory.
bool makeSweepState(const SweepOptions& options, SweepState& state)
{
    // A summary row is rarely longer than this.
    constexpr std::size_t kRowRoom = 200;
    try {
        state.plan = sweepPlanOf(options);
        state.summary.reserve((state.plan.points.size() + 1) * kRowRoom);
        state.summary = std::string(kSummaryHeader) + ",generator,sites,cycles,boundary\n";
        state.tally.consensusSteps.reserve(state.plan.replicas);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

// The largest lattice of bits alone among the sizes, for every thread at
// once, refused before any work when the memory cannot hold it.
int refuseBitsBeyondMemory(const SweepOptions& options, std::ostream& err)
{
    const bool cycles = options.generator == GeneratorChoice::Original &&
                        std::find(options.sites.begin(), options.sites.end(), SiteChoice::Original) !=
                            options.sites.end() &&
                        options.maxSteps >= (std::uint64_t(1) << 30);
    const LatticeSize* largest = nullptr;
    for (const LatticeSize& size : options.sizes)
        if (!latticeSizeAllowed(size.width, size.height) &&
            (!largest || BitLattice::bytesFor(size.width, size.height) >
                             BitLattice::bytesFor(largest->width, largest->height)))
            largest = &size;
    if (!largest)
        return kExitDone;
    const std::uint64_t runs =
        threadCount(options.threads, std::uint64_t(options.sizes.size()) * options.boundaries.size() *
                                         options.sites.size() * options.probabilities.size() * options.replicas);
    std::string shortfall;
    if (memoryHolds(bitRunBytes(largest->width, largest->height, true, cycles) * runs, shortfall))
        return kExitDone;
    return refuse(err,
                  "not enough memory for lattices of " + std::to_string(largest->width) + " x " +
                      std::to_string(largest->height) + " cells at one bit a cell, " + std::to_string(runs) +
                      " side by side: " + shortfall,
                  kExitRefused);
}

}  // namespace

int runSweep(const SweepOptions& options, std::ostream& out, std::ostream& err, bool showProgress)
{
    // Each rank finds the same, so each refuses alike.
    SweepState state;
    if (!makeSweepState(options, state))
        return refuse(err,
                      "a sweep of " + std::to_string(std::uint64_t(options.sizes.size()) * options.boundaries.size() *
                                                     options.sites.size() * options.probabilities.size()) +
                          " points does not fit in memory",
                      kExitRefused);
    const SweepPlan& plan = state.plan;
    if (const int fits = shareLeaderVerdict(isFarmLeader() ? refuseBitsBeyondMemory(options, err) : kExitDone);
        fits != kExitDone)
        return fits;
    // Only the leader writes; it tells the other ranks whether it can, so
    // none of them waits in the farm for a leader that refused.
    SweepFiles files;
    const int opened = shareLeaderVerdict(isFarmLeader() ? openSweepFiles(options, plan, files, err) : kExitDone);
    if (opened != kExitDone)
        return opened;
    // Every rank farms the runs from where the leader's files go on.
    std::string start = std::to_string(files.start);
    shareLeaderText(start);
    files.start = std::stoull(start);
    if (isFarmLeader())
        noteCorrelatedSeeds(plan.generator, plan.runCount(), err);

    // What the pictures will have to show.
    SweepPictures pictures{false, false};
    std::uint64_t written = 0;
    bool writeFailed = false;
    const bool observing = !plan.observeTimes.empty();
    bool observablesFailed = false;
    {
        ProgressBar progress(err, ProgressTotals{plan.runCount(), plan.points.size(), plan.maxSteps}, showProgress);
        const std::function<SweepRun(std::uint64_t)> work = [&](std::uint64_t k) {
            return computeSweepRun(plan, k, progress.stepsDone());
        };
        std::optional<PointObservations> point;
        const std::function<bool(const SweepRun&)> finished = [](const SweepRun& run) { return run.finished; };
        // On the leader, in run order: no row after the first run that did
        // not finish (stopped, or out of memory), nor after a failed write.
        // A run whose row is in runs.csv already, and whose point's
        // observables are when `fromFile`, counts without a write.
        const auto take = [&](std::uint64_t k, const SweepRun& run, bool fromFile) {
            if (k >= files.keptRows) {
                const std::string line = sweepRunRow(plan, run) + "\n";
                if (!writeRows(files.runs.get(), line)) {
                    writeFailed = true;
                    return false;
                }
                files.wholeEnd += long(line.size());
            }
            state.tally.add(run.consensus, run.outcome.steps);
            if (run.consensus == Consensus::Ones || run.consensus == Consensus::Zeros) {
                pictures.exitProbability = true;
                pictures.consensusTime = pictures.consensusTime || run.outcome.steps > 0;
            }
            ++written;
            ++progress.runsDone();
            if (observing && !fromFile) {
                const SweepPoint& at = plan.points[k / plan.replicas];
                if (k % plan.replicas == 0)
                    point.emplace(sweepObserveSteps(plan, at), at.size.width, at.size.height, at.boundary);
                point->add(run.observations);
                observablesFailed = observablesFailed || (written % plan.replicas == 0 &&
                                                          !writeRows(files.observables.get(),
                                                                     point->rows(observedPointColumns(plan, at),
                                                                                 boundaryColumn(at))));
            }
            if (written % plan.replicas == 0) {
                state.summary += sweepSummaryRow(plan, k / plan.replicas, state.tally);
                state.tally.ones = state.tally.zeros = state.tally.unfinished = state.tally.cycles = 0;
                state.tally.consensusSteps.clear();
                ++progress.pointsDone();
            }
            return true;
        };
        for (std::uint64_t k = 0; k < files.runsBefore.size(); ++k)
            take(k, files.runsBefore[k], true);
        const std::uint64_t remaining = plan.runCount() - files.start;
        const std::function<SweepRun(std::uint64_t)> workFrom = [&](std::uint64_t k) { return work(files.start + k); };
        const std::function<bool(std::uint64_t, const SweepRun&)> takeFrom = [&](std::uint64_t k, const SweepRun& run) {
            return take(files.start + k, run, false);
        };
        written = files.start + farmInOrder(remaining, threadCount(options.threads, remaining), workFrom, finished, takeFrom);
    }
    if (!isFarmLeader())
        return kExitDone;
    const std::string& runsPath = files.runsPath;
    const std::string& summaryPath = files.summaryPath;
    std::FILE* const runsFile = files.runs.get();
    if (writeFailed) {
        // A row cut by a full disk goes, so the file reads as the first rows
        // of the sweep.
        std::clearerr(runsFile);
        const bool cut = std::fseek(runsFile, files.wholeEnd, SEEK_SET) == 0 && platformTruncateHere(runsFile);
        const std::string kept = cut ? "; it keeps the first " + std::to_string(written) + " runs" : "";
        return refuse(err, "cannot write " + runsPath + kept, kExitFailed);
    }
    // The rows reach the disk before the summary that describes them; a file
    // system that cannot sync (EINVAL) is taken as it is.
    if ((!platformSyncFile(runsFile) && errno != EINVAL) || std::fclose(files.runs.release()) != 0)
        return refuse(err, "cannot write " + runsPath, kExitFailed);
    if (!writeWholeFile(summaryPath, state.summary))
        return refuse(err, "cannot write " + summaryPath, kExitFailed);
    if (observing && (observablesFailed || std::fclose(files.observables.release()) != 0))
        return refuse(err, "cannot write " + files.observablesPath, kExitFailed);
    if (stopRequested()) {
        tell(err, "interrupted; " + runsPath + " keeps the first " + std::to_string(written) + " of " +
                      std::to_string(plan.runCount()) + " runs, " + summaryPath + " the " +
                      std::to_string(written / plan.replicas) + " of " + std::to_string(plan.points.size()) +
                      " points whose runs are all done");
        return interruptedExitCode();
    }
    if (written < plan.runCount()) {
        const std::uint32_t seed = plan.seed + static_cast<std::uint32_t>(written % plan.replicas);
        return refuse(err, "out of memory for the lattice of seed " + std::to_string(seed) + " at " +
                               pointColumns(plan, plan.points[written / plan.replicas]),
                      kExitFailed);
    }
    out << "wrote " << printable(runsPath) << " (" << written << " runs) and " << printable(summaryPath) << " ("
        << plan.points.size() << " points)\n";
    if (observing)
        out << "wrote " << printable(files.observablesPath) << " (" << plan.points.size() << " points at "
            << plan.observeTimes.size() << " times)\n";
    pictures.observables = observing;
    // A picture with nothing on it would only make gnuplot fail.
    if (!pictures.exitProbability && !pictures.observables) {
        tell(err, "no pictures: no run reached a consensus; the CSV files are written");
        return kExitDone;
    }
    std::string reason;
    const PlotResult plot =
        drawSweepPlots(options.folder, options.sizes, options.sites, options.boundaries, reason, pictures);
    // Ctrl-C on a terminal stops gnuplot as well.
    if (stopRequested()) {
        tell(err, "interrupted while drawing; the CSV files are written");
        return interruptedExitCode();
    }
    if (plot == PlotResult::Drawn) {
        if (pictures.exitProbability) {
            out << "drew " << printable((fs::path(options.folder) / "exit_probability.png").string());
            if (pictures.consensusTime)
                out << " and " << printable((fs::path(options.folder) / "consensus_time.png").string());
            out << " (and .svg)\n";
        }
        if (observing)
            out << "drew " << printable((fs::path(options.folder) / "observables.png").string()) << " (and .svg)\n";
        if (!pictures.exitProbability)
            tell(err, "no exit_probability or consensus_time picture: no run reached a consensus");
        else if (!pictures.consensusTime)
            tell(err, "no consensus_time picture: no run reached a consensus after a step, so there "
                      "is no time to draw on its logarithmic scale");
        return kExitDone;
    }
    tell(err, "no pictures: " + reason + "; the CSV files are written");
    return plot == PlotResult::Failed ? kExitFailed : kExitDone;
}
