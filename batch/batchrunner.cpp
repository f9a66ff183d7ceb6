#include "batch/batchrunner.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <new>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/checkpoint.h"
#include "batch/interruption.h"
#include "batch/latticepng.h"
#include "batch/memorycheck.h"
#include "batch/mpifarm.h"
#include "files/observedcolumns.h"
#include "batch/outputnames.h"
#include "batch/plots.h"
#include "batch/pointsummary.h"
#include "batch/progressbar.h"
#include "batch/replicarun.h"
#include "batch/runpath.h"
#include "batch/startlattice.h"
#include "batch/workshare.h"
#include "files/latticefile.h"
#include "files/pendingfile.h"
#include "model/ownedlattice.h"
#include "model/pcg64generator.h"
#include "platform/platform.h"

namespace {

struct Replica {
    std::uint32_t seed = 0;
    RunOutcome outcome;
    std::uint64_t cellCount = 0;
    bool ran = false;
};

// A lattice as the runner holds it: its cells, or its bits alone above
// kMaxLatticeCells.
struct RunLattice {
    OwnedLattice cells;
    std::optional<BitLattice> bits;
    std::uint32_t width() const { return bits ? bits->width() : cells.width; }
    std::uint32_t height() const { return bits ? bits->height() : cells.height; }
};

// What every replica shares: the options, the lattice read from --input (none
// for a random start; a single run on bits alone takes its bits rather than
// a copy), the progress counter and whether the runs keep their observables.
struct BatchPlan {
    const BatchOptions& options;
    RunLattice* fileLattice;
    RunLimits limits;
    std::atomic<std::uint64_t>& stepsDone;
    bool observe = false;
    // The lattice lives as bits alone (above what a byte lattice may hold).
    bool bitsOnly = false;
};

// Keeps a single run's state at a step: its lattice, observables, generator state and cycle mark.
using CheckpointSink = std::function<void(const OwnedLattice&, const LatticeObservables*,
                                          const std::vector<std::uint8_t>& generator, const CycleMark&,
                                          std::uint64_t step)>;

// A single run's checkpoints: the one it goes on from (none for a fresh
// run), and where it keeps new ones, every `every` steps and when it stops.
struct RunKeeping {
    const RunCheckpoint* from = nullptr;
    CheckpointSink keep;
    std::uint64_t every = 0;
};

OwnedLattice latticeOf(const RunCheckpoint& checkpoint)
{
    OwnedLattice lattice(checkpoint.width, checkpoint.height);
    if (lattice.cells)
        std::memcpy(lattice.cells[0], checkpoint.cells.data(), checkpoint.cells.size());
    return lattice;
}

// The replica's start: a copy of the file's lattice, or a fresh lattice
// filled at random from the replica's own generator, as the Random command
// fills it. cells is null when there was no memory for it.
template <typename Generator>
OwnedLattice startLattice(const BatchPlan& plan, Generator& generator)
{
    const BatchOptions& options = plan.options;
    if (plan.fileLattice) {
        const OwnedLattice& file = plan.fileLattice->cells;
        OwnedLattice copy(file.width, file.height);
        if (copy.cells)
            std::memcpy(copy.cells[0], file.cells[0], file.cellCount());
        return copy;
    }
    OwnedLattice lattice(options.width, options.height);
    if (lattice.cells)
        randomFill(lattice.cells, options.width, options.height, options.probOne, generator);
    return lattice;
}

// Sees the lattice after a step, with its count of ones, its observables
// when the plan keeps them, and whether it is the last step.
using LatticeSink = std::function<void(const OwnedLattice&, const LatticeObservables*, std::uint64_t step,
                                       std::uint64_t ones, bool last)>;

// Runs replica k on a lattice and a generator of its own, made from the
// replica's seed alone. The sink, when set, sees the lattice every `every`
// steps; the lattice is handed back through finalLattice when asked for.
// A run that goes on from a checkpoint (checked by resumeBatch, resume.h) starts
// from its lattice, generator state and observables instead.
Replica runOne(const BatchPlan& plan, std::uint32_t k, std::uint64_t every, const LatticeSink& sink,
               RunLattice* finalLattice, const RunKeeping& keeping = {})
{
    Replica replica;
    replica.seed = plan.options.seed + k;
    if (plan.bitsOnly) {
        // Neither observed nor kept: the options that need the byte lattice are refused with such a size.
        runWithGenerator(plan.options.generator, replica.seed, [&](auto& generator) {
            std::optional<BitLattice> start;
            if (plan.fileLattice && plan.options.replicas == 1) {
                start = std::exchange(plan.fileLattice->bits, std::nullopt);
            } else if (plan.fileLattice) {
                start.emplace(*plan.fileLattice->bits);
            } else {
                start.emplace(plan.options.width, plan.options.height);
                if (!start->fillRandom(plan.options.probOne, generator, stopRequested)) {
                    replica.outcome.stopped = true;
                    return;
                }
            }
            BitLattice& bits = *start;
            replica.cellCount = std::uint64_t(bits.width()) * bits.height();
            replica.outcome =
                runReplicaOnBits(bits, generator, plan.options.probBelief, plan.limits, plan.stepsDone);
            replica.ran = !replica.outcome.stopped;
            if (finalLattice)
                finalLattice->bits = std::move(bits);
        });
        return replica;
    }
    runWithGenerator(plan.options.generator, replica.seed, [&](auto& generator) {
        const RunCheckpoint* const from = keeping.from;
        OwnedLattice lattice = from ? latticeOf(*from) : startLattice(plan, generator);
        if (!lattice.cells)
            return;
        replica.cellCount = lattice.cellCount();
        std::optional<LatticeObservables> observed;
        if (plan.observe)
            observed.emplace(lattice.cells, lattice.width, lattice.height, plan.options.boundary);
        LatticeObservables* const observing = observed ? &*observed : nullptr;
        RunLimits limits = plan.limits;
        if (from) {
            setGenerator(generator, from->generator);
            if (observing)
                observing->restoreState(from->observables);
            limits.startStep = from->step;
        }
        CycleMark cycleMark;
        if (from)
            cycleMark = from->cycleMark;
        limits.cycleMark = &cycleMark;
        const auto keepAt = [&](std::uint64_t step) {
            keeping.keep(lattice, observing, generatorBytes(generator), cycleMark, step);
        };
        SampleSink sample;
        if (sink || keeping.keep)
            sample = [&](std::uint64_t step, std::uint64_t ones, bool last) {
                if (sink)
                    sink(lattice, observing, step, ones, last);
                if (keeping.keep && keeping.every && !last && step > 0 && step % keeping.every == 0)
                    keepAt(step);
            };
        replica.outcome = runReplica(lattice.cells, lattice.width, lattice.height, generator,
                                     plan.options.probBelief, limits, every, sample, plan.stepsDone, observing);
        // A run stopped before its first step has nothing to keep.
        if (keeping.keep && replica.outcome.stopped && replica.outcome.steps > 0)
            keepAt(replica.outcome.steps);
        replica.ran = !replica.outcome.stopped;
        if (finalLattice)
            finalLattice->cells = std::move(lattice);
    });
    return replica;
}

// A replica as it travels from the rank that ran it to the leader (farmvalues.h).
void putValue(ValueWriter& writer, const Replica& replica)
{
    writer.put(replica.seed);
    putValue(writer, replica.outcome);
    writer.put(replica.cellCount);
    // Last, so that bytes cut short never read as a replica that ran.
    writer.put(replica.ran);
}

void getValue(ValueReader& reader, Replica& replica)
{
    if (reader.get(replica.seed) && getValue(reader, replica.outcome) && reader.get(replica.cellCount))
        reader.get(replica.ran);
}

// A line of the CSV: the step and the observables, each written as the
// shortest text that reads back as the same double.
void writeSample(std::FILE* csv, std::uint64_t step, const LatticeObservables& observed)
{
    std::fprintf(csv, "%llu,%s\n", static_cast<unsigned long long>(step),
                 observableColumns(observedValues(observed)).c_str());
}

std::string summaryLine(const Replica& replica)
{
    const RunOutcome& outcome = replica.outcome;
    return std::to_string(replica.seed) + "," + std::to_string(outcome.steps) + "," + std::to_string(outcome.ones) +
           "," + consensusText(consensusOf(outcome.ones, replica.cellCount, outcome.cycled));
}

constexpr const char* kResultHeader = "seed,steps,ones,consensus";

// A folder in the place of a file is found out only at the end, when the
// rename fails: better to know before the run.
bool isFolder(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

// Whether a file can be written beside path and put in its place.
bool canReplace(const std::string& path) { return !isFolder(path) && PendingFile(path).isOpen(); }

// The pictures of a single run: the time-lapse's names hold the step with as
// many digits as the last step can have, so they sort in time order.
class TimeLapse {
public:
    explicit TimeLapse(const BatchOptions& options)
        : options_(options), digits_(std::to_string(options.steps).size())
    {
    }
    std::string pathAt(std::uint64_t step) const
    {
        return (std::filesystem::path(options_.pngFolder) / nameAt(step)).string();
    }
    // Whether the run may write a picture of this name: at a multiple of
    // --png-every, or at the last step (any step until a consensus).
    bool mayWrite(const std::string& name) const
    {
        if (name.size() != digits_ + 9 || name.compare(0, 5, "step_") != 0 || name.compare(5 + digits_, 4, ".png") != 0)
            return false;
        std::uint64_t step = 0;
        const char* first = name.data() + 5;
        if (std::from_chars(first, first + digits_, step).ptr != first + digits_ || step > options_.steps)
            return false;
        return step % options_.pngEvery == 0 || step == options_.steps || options_.untilConsensus;
    }

private:
    std::string nameAt(std::uint64_t step) const
    {
        std::string count = std::to_string(step);
        count.insert(0, digits_ - std::min(digits_, count.size()), '0');
        return "step_" + count + ".png";
    }

    const BatchOptions& options_;
    std::size_t digits_;
};

// The refusal when one of the outputs would land on a picture of the time-lapse.
std::string outputOnAFrame(const BatchOptions& options, const std::vector<NamedOutput>& outputs)
{
    if (options.pngFolder.empty())
        return "";
    const TimeLapse timeLapse(options);
    for (const NamedOutput& output : outputs)
        if (!output.path.empty() && timeLapse.mayWrite(nameInFolder(output.path, options.pngFolder)))
            return output.option + " and the time-lapse pictures of --png-dir name the same file " + output.path;
    return "";
}

// Folders made for a run's outputs, removed again (each only when empty)
// unless kept, so that a refused run leaves nothing behind.
class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders()
    {
        std::error_code ignored;
        for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder)
            std::filesystem::remove(*folder, ignored);
    }
    // Makes the folder and those missing above it; false when it cannot be had.
    bool make(const std::string& path)
    {
        std::error_code ignored;
        std::filesystem::path step;
        for (const std::filesystem::path& part : std::filesystem::absolute(path, ignored).lexically_normal()) {
            step /= part;
            if (!std::filesystem::exists(step, ignored) && std::filesystem::create_directory(step, ignored))
                made_.push_back(step);
        }
        return isFolder(path);
    }
    void keep() { made_.clear(); }

private:
    std::vector<std::filesystem::path> made_;
};

// The state of a single run at a step, with the options that make it again.
RunCheckpoint checkpointOf(const BatchOptions& options, const OwnedLattice& lattice,
                           const LatticeObservables* observed, const std::vector<std::uint8_t>& generator,
                           std::uint64_t step)
{
    RunCheckpoint checkpoint;
    checkpoint.options = options.given;
    checkpoint.step = step;
    checkpoint.generator = generator;
    checkpoint.width = lattice.width;
    checkpoint.height = lattice.height;
    checkpoint.cells.assign(lattice.cells[0], lattice.cells[0] + lattice.cellCount());
    if (observed)
        checkpoint.observables = observed->savedState();
    return checkpoint;
}

// The file beside the CSV that a run kept in checkpoints writes, and goes on
// writing when resumed, until it is put in the CSV's place at the end.
std::string csvInProgress(const std::string& csv) { return csv + ".part"; }

// Runs the single run, writing its CSV lines and time-lapse pictures as it
// goes, and its checkpoints when asked for; counts the pictures put in place
// in frames (from the checkpoint's count when it goes on from one), and a
// picture or checkpoint that could not be written leaves its reason in error.
Replica runSingle(const BatchPlan& plan, PendingFile* csvFile, const RunCheckpoint* from,
                  RunLattice& finalLattice, std::uint64_t& frames, std::string& error)
{
    const BatchOptions& options = plan.options;
    std::FILE* const csv = csvFile ? csvFile->stream() : nullptr;
    const TimeLapse timeLapse(options);
    std::uint64_t every = csv ? options.every : 0;
    if (!options.pngFolder.empty())
        every = every ? std::gcd(every, options.pngEvery) : options.pngEvery;
    if (options.checkpointEvery)
        every = every ? std::gcd(every, options.checkpointEvery) : options.checkpointEvery;
    RunKeeping keeping{from, nullptr, options.checkpointEvery};
    if (from)
        frames = from->frames;
    // The CSV's lines and the pictures are on the disk before a checkpoint
    // that counts them.
    if (!options.checkpoint.empty())
        keeping.keep = [&](const OwnedLattice& lattice, const LatticeObservables* observed,
                           const std::vector<std::uint8_t>& generator, const CycleMark& cycleMark,
                           std::uint64_t step) {
            RunCheckpoint checkpoint = checkpointOf(options, lattice, observed, generator, step);
            checkpoint.frames = frames;
            checkpoint.cycleMark = cycleMark;
            if (csv) {
                const long written = std::fflush(csv) == 0 && platformSyncFile(csv) ? std::ftell(csv) : -1;
                if (written < 0) {
                    error = "cannot write " + options.csv;
                    return;
                }
                checkpoint.csvBytes = std::uint64_t(written);
            }
            if (!writeWholeFile(options.checkpoint, encodeCheckpoint(checkpoint))) {
                error = "cannot write " + options.checkpoint;
                return;
            }
            if (csvFile)
                csvFile->keepWhenDropped();
        };
    LatticeSink sink;
    if (every)
        sink = [&](const OwnedLattice& lattice, const LatticeObservables* observed, std::uint64_t step,
                   std::uint64_t, bool last) {
            if (csv && (last || step % options.every == 0))
                writeSample(csv, step, *observed);
            if (!options.pngFolder.empty() && error.empty() && (last || step % options.pngEvery == 0))
                frames += writeLatticePng(timeLapse.pathAt(step), lattice.cells, lattice.width, lattice.height,
                                          options.pngScale, error);
        };
    return runOne(plan, 0, std::max<std::uint64_t>(every, 1), sink, &finalLattice, keeping);
}

// Runs the replicas on the threads of this process and, in an MPI job, of
// every rank. The leader prints each line as soon as it and every line
// before it are done, each line whole, so a job that is cut short leaves
// whole lines; none after the first replica that did not finish (stopped,
// or out of memory) or the first line standard output did not take. Returns
// how many lines were printed.
std::uint32_t runReplicaSet(const BatchPlan& plan, std::ostream& out, std::atomic<std::uint64_t>& runsDone)
{
    const std::function<Replica(std::uint64_t)> work = [&](std::uint64_t k) {
        return runOne(plan, static_cast<std::uint32_t>(k), 1, nullptr, nullptr);
    };
    const std::function<bool(const Replica&)> ran = [](const Replica& replica) { return replica.ran; };
    const std::function<bool(std::uint64_t, const Replica&)> print = [&](std::uint64_t, const Replica& replica) {
        if (!(out << summaryLine(replica) << '\n' << std::flush))
            return false;
        ++runsDone;
        return true;
    };
    out << kResultHeader << '\n' << std::flush;
    return static_cast<std::uint32_t>(
        farmInOrder(plan.options.replicas, threadCount(plan.options.threads, plan.options.replicas), work, ran, print));
}

// The --input lattice: read by the leader, which hands what it read to the
// other ranks (standard input reaches it alone), and checked for its pictures.
int readInputLattice(const BatchOptions& options, RunLattice& start, std::ostream& err)
{
    if (options.input.empty())
        return kExitDone;
    std::string text;
    std::string error;
    const bool read = isFarmLeader() && readStartText(options.input, text, error, &start.bits);
    if (shareLeaderVerdict(read ? kExitDone : kExitRefused) != kExitDone)
        return refuse(err, error, kExitRefused);
    // A lattice of bits goes to the other ranks of a job as its words; a
    // process on its own makes no such copy.
    if (start.bits && farmHasOtherRanks())
        text = textOfBits(*start.bits);
    shareLeaderText(text);
    if (start.bits || bitsOfText(text, start.bits)) {
        const std::string byteOption = optionNeedingBytes(options);
        if (!byteOption.empty())
            return refuse(err,
                          byteOption + " needs the lattice at one byte a cell, at most " +
                              std::to_string(kMaxLatticeCells) + " cells; the " + std::to_string(start.width()) +
                              " x " + std::to_string(start.height()) + " lattice of " + options.input + " is more",
                          kExitRefused);
    } else if (!startLatticeOfText(text, options.input, start.cells, error)) {
        return refuse(err, error, kExitRefused);
    }
    const bool pictures = !options.png.empty() || !options.pngFolder.empty();
    if (pictures && !latticePngSizeAllowed(start.width(), start.height(), options.pngScale))
        return refuse(err, "a picture of the " + std::to_string(start.width()) + " x " +
                               std::to_string(start.height()) + " lattice at --png-scale " +
                               options.pngScale.text() + " is too large",
                      kExitRefused);
    return kExitDone;
}

// Two outputs that name one file, or an output a time-lapse picture may overwrite.
int refuseClashingOutputs(const BatchOptions& options, std::ostream& err)
{
    const std::string plotScript = options.plot.empty() ? "" : seriesPlotScriptPath(options.plot);
    const std::vector<NamedOutput> outputs{{"--csv", options.csv},
                                           {"--output", options.output},
                                           {"--png", options.png},
                                           {"--plot", options.plot},
                                           {"the script of --plot", plotScript},
                                           {"--checkpoint", options.checkpoint}};
    const std::string shared = sharedOutputFile(outputs);
    if (!shared.empty())
        return refuse(err, shared, kExitRefused);
    const std::string onAFrame = outputOnAFrame(options, outputs);
    if (!onAFrame.empty())
        return refuse(err, onAFrame, kExitRefused);
    return kExitDone;
}

// Every file is tried before the run, so a name that cannot be written is
// refused at once rather than after hours of steps.
int tryOutputsAhead(const BatchOptions& options, const RunCheckpoint* resume, MadeFolders& lapseFolder,
                    std::optional<PendingFile>& csv, std::ostream& err)
{
    // The time-lapse's folder comes first, as other outputs may go into it.
    if (!options.pngFolder.empty() && !lapseFolder.make(options.pngFolder))
        return refuse(err, "cannot make the folder " + options.pngFolder, kExitRefused);
    if (!options.csv.empty()) {
        if (isFolder(options.csv))
            return refuse(err, "cannot write " + options.csv, kExitRefused);
        if (options.checkpoint.empty())
            csv.emplace(options.csv);
        else
            csv.emplace(options.csv, csvInProgress(options.csv), resume ? resume->csvBytes : 0);
        if (!csv->isOpen())
            return refuse(err,
                          resume ? "cannot go on with " + csvInProgress(options.csv) +
                                       ": it is missing or shorter than the checkpoint says (a run that finished has put it in the place of " +
                                       options.csv + ")"
                                 : "cannot write " + (options.checkpoint.empty() ? options.csv : csvInProgress(options.csv)),
                          kExitRefused);
        if (!resume)
            std::fprintf(csv->stream(), "step,%s\n", observableHeader().c_str());
    }
    // A device or a pipe is written in place and not opened ahead: a pipe's
    // reader would see it close.
    for (const std::string* path : {&options.output, &options.png})
        if (!path->empty() && !platformIsSpecialFile(path->c_str()) && !canReplace(*path))
            return refuse(err, "cannot write " + *path, kExitRefused);
    for (const std::string* path : {&options.plot, &options.checkpoint})
        if (!path->empty() && !canReplace(*path))
            return refuse(err, "cannot write " + *path, kExitRefused);
    return kExitDone;
}

// A lattice held as bits alone that the memory cannot hold for every run
// side by side (a run until consensus keeps one more copy, to go back to
// before its consensus, and one more to tell a cycle of the original
// generator), besides the lattice read from --input that replicas start
// from, is refused before any work.
int refuseLatticesBeyondMemory(const BatchOptions& options, std::uint32_t width, std::uint32_t height,
                               std::ostream& err)
{
    const bool cycles = options.generator == GeneratorChoice::Original && options.sites == SiteChoice::Original &&
                        options.steps >= (std::uint64_t(1) << 30);
    const std::uint64_t runs = options.replicas == 1 ? 1 : threadCount(options.threads, options.replicas);
    const std::uint64_t fileBytes =
        !options.input.empty() && options.replicas > 1 ? BitLattice::bytesFor(width, height) : 0;
    std::string shortfall;
    if (memoryHolds(bitRunBytes(width, height, options.untilConsensus, cycles) * runs + fileBytes, shortfall))
        return kExitDone;
    return refuse(err,
                  "not enough memory for " + std::string(runs == 1 ? "a lattice" : "lattices") + " of " +
                      std::to_string(width) + " x " + std::to_string(height) + " cells at one bit a cell" +
                      (runs == 1 ? "" : ", " + std::to_string(runs) + " side by side") + ": " + shortfall,
                  kExitRefused);
}

// The single run's files and line, once it ran.
int writeSingleRun(const BatchOptions& options, const Replica& replica, const RunLattice& finalLattice,
                   std::optional<PendingFile>& csv, std::ostream& out, std::ostream& err)
{
    // A lattice of bits alone has no plot (refused with its size).
    const OwnedLattice& cells = finalLattice.cells;
    // Every output is written whole before any is put in place, so one that
    // fails leaves every target as it was. What is written in place (a
    // device, a pipe, a descriptor, a file overwritten in its folder) goes
    // last: it cannot be taken back.
    std::optional<PendingFile> lattice;
    if (!options.output.empty())
        lattice.emplace(options.output);
    std::optional<PendingFile> picture;
    if (!options.png.empty())
        picture.emplace(options.png);
    std::string error;
    for (const bool inPlace : {false, true}) {
        if (lattice && lattice->writesInPlace() == inPlace &&
            !(lattice->isOpen() &&
              (finalLattice.bits ? writeLatticeText(lattice->stream(), *finalLattice.bits)
                          : writeLatticeText(lattice->stream(), cells.width, cells.height, cells.cells)) &&
              lattice->finish()))
            return refuse(err, "cannot write " + options.output, kExitFailed);
        if (picture && picture->writesInPlace() == inPlace &&
            !((finalLattice.bits ? writeLatticePngTo(*picture, options.png, *finalLattice.bits, options.pngScale, error)
                                 : writeLatticePngTo(*picture, options.png, cells.cells, cells.width, cells.height,
                                                     options.pngScale, error)) &&
              picture->finish()))
            return refuse(err, error.empty() ? "cannot write " + options.png : error, kExitFailed);
        if (csv && csv->writesInPlace() == inPlace && !csv->finish())
            return refuse(err, "cannot write " + options.csv, kExitFailed);
    }
    out << kResultHeader << '\n' << summaryLine(replica) << '\n';
    if (!out.flush())
        return refuse(err, "cannot write standard output", kExitFailed);
    if (lattice && !lattice->commit())
        return refuse(err, "cannot write " + options.output, kExitFailed);
    if (picture && !picture->commit())
        return refuse(err, "cannot write " + options.png, kExitFailed);
    if (csv && !csv->commit())
        return refuse(err, "cannot write " + options.csv, kExitFailed);

    if (options.plot.empty())
        return kExitDone;
    const PlotResult plot = drawSeriesPlot(options.csv, options.plot, cells.cellCount(), options.plotLogTime,
                                           error);
    if (plot != PlotResult::Drawn)
        tell(err, "no picture: " + error + "; " + options.csv + " is written");
    return plot == PlotResult::Failed ? kExitFailed : kExitDone;
}

}  // namespace

void noteCorrelatedSeeds(GeneratorChoice generator, std::uint64_t runs, std::ostream& err)
{
    if (generator == GeneratorChoice::Original && runs > 1)
        tell(err, "note: the original generator's consecutive seeds give correlated runs (the k-th "
                  "draws of seeds S, S + 1, ... are evenly spaced), which skews statistics most on small lattices; "
                  "--generator pcg64 (the default) has no such fault");
}

int runBatch(const BatchOptions& options, std::ostream& out, std::ostream& err, bool showProgress,
             const RunCheckpoint* resume)
{
    RunLattice fileLattice;
    // A resumed run has its lattice from the checkpoint.
    if (const int read = resume ? kExitDone : readInputLattice(options, fileLattice, err); read != kExitDone)
        return read;
    if (const int clash = refuseClashingOutputs(options, err); clash != kExitDone)
        return clash;
    const bool bitsOnly = options.input.empty() ? !latticeSizeAllowed(options.width, options.height)
                                                : fileLattice.bits.has_value();
    if (bitsOnly) {
        const std::uint32_t width = options.input.empty() ? options.width : fileLattice.width();
        const std::uint32_t height = options.input.empty() ? options.height : fileLattice.height();
        const int fits = shareLeaderVerdict(
            isFarmLeader() ? refuseLatticesBeyondMemory(options, width, height, err) : kExitDone);
        if (fits != kExitDone)
            return fits;
    }
    // The single run, with its files, is the leader's alone.
    if (options.replicas == 1 && !isFarmLeader())
        return kExitDone;
    MadeFolders lapseFolder;
    std::optional<PendingFile> csv;
    if (const int tried = tryOutputsAhead(options, resume, lapseFolder, csv, err); tried != kExitDone)
        return tried;
    lapseFolder.keep();

    if (isFarmLeader())
        noteCorrelatedSeeds(options.generator, options.replicas, err);

    Replica replica;
    RunLattice finalLattice;
    std::string pictureError;
    std::uint64_t frames = 0;
    std::uint32_t printed = 0;
    {
        const RunLimits limits{options.steps, options.untilConsensus, options.sites, options.boundary};
        ProgressBar progress(err, ProgressTotals{options.replicas, 0, limits.steps}, showProgress);
        const BatchPlan plan{options, options.input.empty() ? nullptr : &fileLattice, limits, progress.stepsDone(),
                             csv.has_value(), bitsOnly};
        if (options.replicas == 1)
            replica = runSingle(plan, csv ? &*csv : nullptr, resume, finalLattice, frames, pictureError);
        else
            printed = runReplicaSet(plan, out, progress.runsDone());
    }
    // What came of the runs is the leader's to tell.
    if (!isFarmLeader())
        return kExitDone;
    if (stopRequested()) {
        // The pending files go with their owners; the lines printed stay.
        if (options.replicas == 1 && !options.checkpoint.empty() && replica.outcome.steps > 0 && pictureError.empty())
            tell(err, "interrupted at step " + std::to_string(replica.outcome.steps) + "; the run is kept in " +
                          options.checkpoint + ": go on with --resume " + options.checkpoint);
        else if (options.replicas == 1)
            tell(err, "interrupted; " + (frames ? "kept the " + std::to_string(frames) + " time-lapse pictures in " +
                                                     options.pngFolder + ", no other file written"
                                               : std::string("no file written")));
        else
            tell(err, "interrupted; printed the first " + std::to_string(printed) + " of " +
                          std::to_string(options.replicas) + " runs");
        return interruptedExitCode();
    }
    if (options.replicas > 1 && !out)
        return refuse(err, "cannot write standard output", kExitFailed);
    if (options.replicas > 1)
        return printed == options.replicas
                   ? kExitDone
                   : refuse(err, "out of memory for the lattice of seed " + std::to_string(options.seed + printed),
                            kExitFailed);
    if (!replica.ran)
        return refuse(err, "out of memory for the lattice of seed " + std::to_string(replica.seed), kExitFailed);
    if (!pictureError.empty())
        return refuse(err, pictureError, kExitFailed);

    return writeSingleRun(options, replica, finalLattice, csv, out, err);
}
