// The Python module `vellomar`: the batch runner's model, runs and sweeps as
// NumPy arrays and pandas DataFrames. Keywords are the runner's options.
#include <pybind11/pybind11.h>
#include <pybind11/stl/filesystem.h>

#include "batch/startlattice.h"
#include "python/arguments.h"
#include "python/simulation.h"
#include "python/sweepframe.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace py = pybind11;

namespace {

// The command line of a single run's start, randomness and edges, after the start itself.
std::vector<std::string> runArguments(std::vector<std::string> arguments, py::handle seed, py::handle belief,
                                      const std::string& generator, const std::string& sites,
                                      const std::string& boundary)
{
    // --steps 0 makes the parsed line a run of no steps; steps are taken later by step or
    // run_until_consensus.
    for (const std::string& argument :
         {std::string("--seed"), optionText(seed), std::string("--belief"), optionText(belief),
          std::string("--generator"), generator, std::string("--sites"), sites, std::string("--boundary"), boundary,
          std::string("--steps"), std::string("0")})
        arguments.push_back(argument);
    return arguments;
}

// The count of --steps or --max-steps, as the runner reads it.
std::uint64_t stepCount(const std::vector<std::string>& arguments, py::handle count)
{
    std::vector<std::string> line = arguments;
    // The count follows the given option words, so {"--steps"} with 1000 parses as "--steps 1000";
    // for --max-steps the parsed count is also read from options.steps.
    line.push_back(optionText(count));
    return parsedCommandLine(line).options.steps;
}

[[noreturn]] void raiseOsError(int error, const std::string& path)
{
    // PyErr_SetFromErrnoWithFilename reads errno, so the code is stored there first; Python picks
    // the OSError subclass from it, e.g. ENOENT gives FileNotFoundError.
    errno = error;
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
    throw py::error_already_set();
}

// The lattice of a ".spn" file, read and checked as --input reads it: a file
// that cannot be opened or read raises OSError, one that is not a whole
// lattice file ValueError with the runner's message.
OwnedLattice fileLattice(const std::string& path)
{
    std::error_code ignored;
    // The error_code form keeps a failing query from throwing; a directory is refused up front as
    // IsADirectoryError.
    if (std::filesystem::is_directory(path, ignored))
        raiseOsError(EISDIR, path);
    // A probe open: the errno it leaves decides the OSError, with ENOENT used when errno is zero.
    if (!std::ifstream(path).is_open())
        raiseOsError(errno ? errno : ENOENT, path);
    std::string text;
    std::string error;
    OwnedLattice lattice;
    if (!readStartText(path, text, error)) {
        // Reader messages starting with "cannot " are taken as read failures and raise OSError
        // with EIO; any other message is a content error raised as ValueError unchanged.
        if (error.rfind("cannot ", 0) == 0)
            raiseOsError(EIO, path);
        throw py::value_error(error);
    }
    // With the text already read and checked, a false result here is taken as an allocation
    // failure; pybind11 turns std::bad_alloc into MemoryError.
    if (!startLatticeOfText(text, path, lattice, error))
        throw std::bad_alloc();
    return lattice;
}

std::unique_ptr<Simulation> randomSimulation(py::handle width, py::handle height, py::handle p1, py::handle seed,
                                             py::handle belief, const std::string& generator,
                                             const std::string& sites, const std::string& boundary)
{
    // width, height and p1 go first and runArguments appends the rest, so one parse checks every
    // keyword and reports the first bad one with the runner's message.
    const ParsedOptions parsed = parsedCommandLine(runArguments(
        {"--width", optionText(width), "--height", optionText(height), "--p1", optionText(p1)}, seed, belief,
        generator, sites, boundary));
    // The runner takes larger lattices at one bit a cell; a simulation's
    // lattice is a NumPy array of a byte a cell, and keeps the observables.
    const BatchOptions& options = parsed.options;
    // The runner accepts lattices too large for a byte a cell, so this narrower limit is checked
    // here, before the constructor allocates anything.
    if (!latticeSizeAllowed(options.width, options.height))
        throw py::value_error("a Simulation holds the lattice at one byte a cell, at most " +
                              std::to_string(kMaxLatticeCells) + " cells; " + std::to_string(options.width) + " x " +
                              std::to_string(options.height) + " is more");
    // An empty OwnedLattice tells the constructor to fill the lattice at random.
    return std::make_unique<Simulation>(options, OwnedLattice());
}

std::unique_ptr<Simulation> fileSimulation(const std::filesystem::path& path, py::handle seed, py::handle belief,
                                           const std::string& generator, const std::string& sites,
                                           const std::string& boundary)
{
    // The options are parsed before the file is read, so a bad keyword is reported without
    // touching the file.
    const ParsedOptions parsed = parsedCommandLine(runArguments({}, seed, belief, generator, sites, boundary));
    return std::make_unique<Simulation>(parsed.options, fileLattice(path.string()));
}

py::object sweep(py::handle sizes, py::handle p1, py::handle replicas, py::handle seed, py::handle maxSteps,
                 py::handle belief, const std::string& generator, py::handle sites, py::handle threads,
                 py::handle boundary)
{
    // listText lets sizes, p1, sites and boundary each be one value or a sequence, e.g.
    // sizes=[(64, 32), 128] gives "--sizes 64x32,128", so one call can sweep several lattice
    // shapes.
    std::vector<std::string> arguments{"sweep",          "--sizes",    listText(sizes),      "--p1",
                                       listText(p1),     "--replicas", optionText(replicas), "--seed",
                                       optionText(seed), "--max-steps", optionText(maxSteps), "--belief",
                                       optionText(belief), "--generator", generator,         "--sites",
                                       listText(sites),  "--boundary", listText(boundary), "--out", "."};
    // threads=None leaves --threads off the line, so the parser's default applies.
    if (!threads.is_none()) {
        arguments.push_back("--threads");
        arguments.push_back(optionText(threads));
    }
    // Only the sweep part of the parsed options is used.
    return sweepFrame(parsedCommandLine(arguments).sweep);
}

}  // namespace

PYBIND11_MODULE(vellomar, module)
{
    module.doc() = "Model Vellomar's persuasion model, its observables and sweeps, as NumPy arrays and pandas "
                   "DataFrames: the batch runner vellomar-batch's code, options and results.";

    // Construction goes through the randomSimulation factory; kw_only makes every argument a
    // keyword, and each default is turned to text by optionText, so the defaults parse as "--width
    // 20 --height 20 --p1 0.5" and so on.
    py::class_<Simulation>(module, "Simulation",
                           "One run, as vellomar-batch makes it: a width x height lattice filled at random with "
                           "probability p1 of opinion 1 from the generator seeded from seed, then stepped.")
        .def(py::init(&randomSimulation), py::kw_only(), py::arg("width") = 20, py::arg("height") = 20,
             py::arg("p1") = 0.5, py::arg("seed") = 1, py::arg("belief") = 1.0, py::arg("generator") = "pcg64",
             py::arg("sites") = "original", py::arg("boundary") = "open")
        .def_static("from_file", &fileSimulation, py::arg("path"), py::kw_only(), py::arg("seed") = 1,
                    py::arg("belief") = 1.0, py::arg("generator") = "pcg64", py::arg("sites") = "original",
                    py::arg("boundary") = "open",
                    "A run from a .spn lattice file, read and checked as vellomar-batch --input reads it.")
        .def(
            "step",
            [](Simulation& simulation, py::handle steps) {
                // The count goes through the runner's parse of --steps, so a value it refuses,
                // such as a negative or a fraction, raises ValueError before any step is taken.
                simulation.step(stepCount({"--steps"}, steps));
            },
            py::arg("steps"),
            "Takes the steps, the GIL released; Ctrl-C stops within a fraction of a second with "
            "KeyboardInterrupt, leaving the steps taken.")
        .def(
            "run_until_consensus",
            [](Simulation& simulation, py::handle maxSteps) {
                // --until-consensus comes before --max-steps, so the count is parsed as the
                // consensus run's limit.
                return simulation.runUntilConsensus(stepCount({"--until-consensus", "--max-steps"}, maxSteps));
            },
            py::arg("max_steps"),
            "Steps until every cell agrees or max_steps steps, as --until-consensus; True when every cell agrees.")
        .def_property_readonly("steps", &Simulation::steps, "The steps taken so far.")
        .def_property_readonly("lattice", &Simulation::lattice,
                               "A copy of the lattice as a uint8 array of shape (height, width): lattice[j, i] is "
                               "column i, row j, row 0 at the bottom (imshow(..., origin='lower')).")
        .def("observables", &Simulation::observables,
             "The observables of vellomar-batch --csv (ones_fraction, active_bonds, clusters, largest_cluster, "
             "persistence, autocorrelation), against the lattice at the start.")
        .def("save", [](const Simulation& simulation, const std::filesystem::path& path) { simulation.save(path.string()); }, py::arg("path"), "Writes the lattice as the .spn file --output writes.");

    // sizes, p1 and max_steps have no default, so Python raises TypeError when one is missing,
    // before the runner's parse sees anything.
    module.def("sweep", &sweep, py::kw_only(), py::arg("sizes"), py::arg("p1"), py::arg("replicas") = 100,
               py::arg("seed") = 1, py::arg("max_steps"), py::arg("belief") = 1.0, py::arg("generator") = "pcg64",
               py::arg("sites") = "original", py::arg("threads") = py::none(),
               py::arg("boundary") = "open",
               "Runs vellomar-batch sweep's runs, each until consensus or max_steps, and returns them as a "
               "DataFrame with the columns and values of runs.csv.");
    // runs may be any DataFrame with the columns summaryFrame reads; boundary may be absent.
    module.def("summarise", &summaryFrame, py::arg("runs"),
               "The summary of a DataFrame of runs (from sweep, or runs.csv read by pandas) with the columns and "
               "values of summary.csv: a row per point, in the order the points first come.");
}
