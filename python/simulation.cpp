/*
 * Backs the Python Simulation: one lattice, its generator and its observables, stepped through the
 * runner's runReplica with the GIL released. step and runUntilConsensus go through run, which
 * picks the generator's type from the variant and calls runFor. runFor polls for Ctrl-C between
 * chunks and raises afterwards. BusyMark guards every public method, so a second thread is refused
 * while a run holds the lattice.
 */
#include "python/simulation.h"

#include <atomic>
#include <cstring>

#include "files/observedcolumns.h"
#include "batch/replicarun.h"
#include "files/latticefile.h"
#include "python/interrupt.h"
#include "text/printable.h"

namespace py = pybind11;

namespace {

// Steps between two looks for Ctrl-C: a few tens of milliseconds of the
// observing engine even on the largest lattices.
constexpr std::uint64_t kStepsBetweenLooks = std::uint64_t(1) << 19;

// Marks a simulation busy while it lives; refuses one already busy.
class BusyMark {
public:
    explicit BusyMark(std::atomic<bool>& busy) : busy_(busy)
    {
        // exchange sets the flag and returns the old value in one atomic step, so of two racing
        // threads only one sees false and proceeds.
        if (busy_.exchange(true))
            throw std::runtime_error("the simulation is running in another thread");
    }
    ~BusyMark() { busy_ = false; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;

private:
    std::atomic<bool>& busy_;
};

std::variant<OriginalGenerator, Pcg64Generator> generatorOf(const BatchOptions& options)
{
    // Any choice other than Pcg64 gives OriginalGenerator.
    if (options.generator == GeneratorChoice::Pcg64)
        return Pcg64Generator(options.seed);
    return OriginalGenerator(options.seed);
}

}  // namespace

Simulation::Simulation(const BatchOptions& options, OwnedLattice fileLattice)
    : lattice_(std::move(fileLattice)),
      generator_(generatorOf(options)),
      belief_(options.probBelief),
      sites_(options.sites),
      boundary_(options.boundary)
{
    // As a single run starts: the file's lattice, or a fill from the run's
    // own generator before its first step.
    if (!lattice_.cells) {
        // The fill draws from the run's generator before any step, so stepping continues the same
        // random stream as a single run.
        lattice_ = OwnedLattice(options.width, options.height);
        if (!lattice_.cells)
            throw std::bad_alloc();
        std::visit([&](auto& generator) {
            randomFill(lattice_.cells, lattice_.width, lattice_.height, options.probOne, generator);
        }, generator_);
    }
    // The observables are built on the start lattice, so persistence and autocorrelation are
    // measured against step 0.
    observed_ = std::make_unique<LatticeObservables>(lattice_.cells, lattice_.width, lattice_.height, boundary_);
}

template <typename Generator>
bool Simulation::runFor(Generator& generator, std::uint64_t steps, bool untilConsensus)
{
    const RunLimits limits{steps, untilConsensus, sites_, boundary_};
    // stepsDone is passed only because runReplica takes it; its count is not read here.
    std::atomic<std::uint64_t> stepsDone{0};
    bool interrupted = false;
    // Called between chunks of at most kStepsBetweenLooks steps.
    const SampleSink look = [&](std::uint64_t, std::uint64_t, bool) {
        // Once a stop has been noted, no later chunk takes the GIL to look again.
        interrupted = interrupted || interruptNoted();
    };
    RunOutcome outcome;
    {
        const py::gil_scoped_release released;
        outcome = runReplica(lattice_.cells, lattice_.width, lattice_.height, generator, belief_, limits,
                             SampleSteps(kStepsBetweenLooks), look, stepsDone, observed_.get());
    }
    // Steps are counted before the raise, so an interrupted call still records the steps it took.
    steps_ += outcome.steps;
    raiseIfStopped(outcome.stopped);
    // Consensus means no cycle and a uniform lattice, e.g. on 20 x 20, ones equal to 0 or 400.
    return !outcome.cycled && (outcome.ones == 0 || outcome.ones == lattice_.cellCount());
}

bool Simulation::run(std::uint64_t steps, bool untilConsensus)
{
    const BusyMark mark(busy_);
    return std::visit([&](auto& generator) { return runFor(generator, steps, untilConsensus); }, generator_);
}

void Simulation::step(std::uint64_t steps) { run(steps, false); }

bool Simulation::runUntilConsensus(std::uint64_t maxSteps) { return run(maxSteps, true); }

py::array_t<std::uint8_t> Simulation::lattice() const
{
    const BusyMark mark(busy_);
    py::array_t<std::uint8_t> rows({py::ssize_t(lattice_.height), py::ssize_t(lattice_.width)});
    auto cell = rows.mutable_unchecked<2>();
    // cells is indexed [column][row]; the loops transpose it into the (height, width) array.
    for (std::uint32_t i = 0; i < lattice_.width; ++i)
        for (std::uint32_t j = 0; j < lattice_.height; ++j)
            cell(j, i) = lattice_.cells[i][j];
    return rows;
}

py::dict Simulation::observables() const
{
    const BusyMark mark(busy_);
    const ObservedValues values = observedValues(*observed_);
    const auto list = observableList(values);
    py::dict columns;
    for (std::size_t k = 0; k < kObservableCount; ++k)
        columns[kObservableNames[k]] = py::float_(list[k]);
    // The list yields floats for every observable, so clusters is overwritten with an integer.
    columns["clusters"] = py::int_(values.clusters);
    return columns;
}

void Simulation::save(const std::string& path) const
{
    const BusyMark mark(busy_);
    if (!writeLatticeFile(path.c_str(), lattice_.width, lattice_.height, lattice_.cells)) {
        PyErr_SetString(PyExc_OSError, printable("cannot write " + path).c_str());
        throw py::error_already_set();
    }
}
