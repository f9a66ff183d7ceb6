/*
 * Resumes a checkpointed run. It reads the checkpoint, merges the options the checkpoint keeps
 * with those given now, and parses the merged set as a fresh command line. It then checks the
 * checkpoint's state against the run those options describe and hands both to runBatch. Options
 * that change no step may replace the kept ones. Any other given option must equal the kept one.
 * The steps go in order: resumedOptions, parseGiven, fitsRun. A failure at any step returns
 * kExitRefused before runBatch is called.
 */
#include "batch/resume.h"

#include <algorithm>
#include <optional>

#include "batch/batchrunner.h"
#include "batch/checkpoint.h"
#include "batch/runpath.h"
#include "model/observables.h"
#include "model/ownedlattice.h"

namespace {

// Options that change no step of the run nor its CSV or time-lapse.
bool mayChangeOnResume(const std::string& name)
{
    // "--resume" is listed so that it is never compared with the checkpoint's options; it is also
    // left out of the merged options.
    static const char* const kFree[] = {"--output",     "--png",        "--plot",
                                        "--plot-log",   "--threads",    "--checkpoint",
                                        "--checkpoint-every", "--resume"};
    return std::find(std::begin(kFree), std::end(kFree), name) != std::end(kFree);
}

// Returns the first option with that name, or null when there is none.
const GivenOption* findOption(const std::vector<GivenOption>& options, const std::string& name)
{
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const GivenOption& option) { return option.name == name; });
    return found == options.end() ? nullptr : &*found;
}

// The option as the error message shows it: its name, then each value after a space.
std::string optionText(const GivenOption& option)
{
    std::string text = option.name;
    for (const std::string& value : option.values)
        text += " " + value;
    return text;
}

// The checkpoint's options with those given again in their place; empty
// with the reason in error when a given one would change the run.
std::vector<GivenOption> resumedOptions(const std::vector<GivenOption>& kept, const std::vector<GivenOption>& given,
                                        const std::string& path, std::string& error)
{
    std::vector<GivenOption> options;
    for (const GivenOption& option : given) {
        if (mayChangeOnResume(option.name))
            continue;
        const GivenOption* before = findOption(kept, option.name);
        // An option that would change the run must match the kept one by GivenOption's ==. An
        // option the checkpoint lacks is refused as well.
        if (!before || !(*before == option)) {
            error = optionText(option) + " would change the run kept in " + path + " (" +
                    (before ? "it has " + optionText(*before) : "it has no " + option.name) +
                    "); only --output, --png, --plot, --plot-log, --threads and the checkpoint's options may be "
                    "given with --resume";
            // The caller detects failure from error, not from the empty list.
            return {};
        }
    }
    // Keeps every kept option except free ones given again, so the given ones, appended next, take
    // their place.
    for (const GivenOption& option : kept)
        if (!mayChangeOnResume(option.name) || !findOption(given, option.name))
            options.push_back(option);
    for (const GivenOption& option : given)
        if (mayChangeOnResume(option.name) && option.name != "--resume")
            options.push_back(option);
    return options;
}

// Parses the options as a command line of their own.
ParsedOptions parseGiven(const std::vector<GivenOption>& options)
{
    // The first word stands in argv[0]'s place. An option with no values becomes its bare name.
    // Each value becomes its own "name=value" word.
    std::vector<std::string> words{"vellomar-batch"};
    for (const GivenOption& option : options) {
        if (option.values.empty())
            words.push_back(option.name);
        for (const std::string& value : option.values)
            words.push_back(option.name + "=" + value);
    }
    // The pointers point into words, which lives until the parse returns.
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    return parseBatchOptions(static_cast<int>(argv.size()), argv.data());
}

// Whether the checkpoint's state fits the run its options make: a lattice
// of the run's size, a step before its end, states of its generator (and a
// cycle mark of the lattice's size, when it has one), the observables when
// it writes a CSV.
bool fitsRun(const RunCheckpoint& checkpoint, const BatchOptions& options)
{
    // Only single-replica runs resume, and only from a step before the run's end.
    if (checkpoint.step >= options.steps || options.replicas != 1)
        return false;
    if (options.input.empty() && (checkpoint.width != options.width || checkpoint.height != options.height))
        return false;
    const CycleMark& mark = checkpoint.cycleMark;
    // Words of 64 cells each, rounded up; for example, 100 x 100 = 10000 cells needs 157 words.
    const std::uint64_t markWords = (std::uint64_t(checkpoint.width) * checkpoint.height + 63) / 64;
    bool generatorFits = false;
    // A generator of the chosen kind is made only to test that the kept states load into it. A
    // mark without cells must have no generator bytes either. Running out of memory leaves
    // generatorFits false.
    runWithGenerator(options.generator, options.seed, [&](auto& generator) {
        generatorFits = setGenerator(generator, checkpoint.generator) &&
                        (mark.cells.empty() ? mark.generator.empty()
                                            : mark.cells.size() == markWords && setGenerator(generator, mark.generator));
    });
    if (!generatorFits)
        return false;
    if (options.csv.empty())
        return checkpoint.observables.empty();
    // The kept observables are restored over a lattice rebuilt from the checkpoint's cells. If
    // memory runs out, cells is null and the checkpoint is refused.
    OwnedLattice lattice(checkpoint.width, checkpoint.height);
    if (!lattice.cells)
        return false;
    std::copy(checkpoint.cells.begin(), checkpoint.cells.end(), lattice.cells[0]);
    LatticeObservables observed(lattice.cells, lattice.width, lattice.height, options.boundary);
    return observed.restoreState(checkpoint.observables);
}

}  // namespace

int resumeBatch(const ParsedOptions& parsed, std::ostream& out, std::ostream& err, bool showProgress)
{
    const std::string& path = parsed.resumeFrom;
    RunCheckpoint checkpoint;
    std::string error;
    if (!readCheckpoint(path, checkpoint, error))
        return refuse(err, error, kExitRefused);
    const std::vector<GivenOption> options = resumedOptions(checkpoint.options, parsed.options.given, path, error);
    if (!error.empty())
        return refuse(err, error, kExitRefused);
    const ParsedOptions run = parseGiven(options);
    // A parse failure and a state that does not fit both produce the same message.
    if (run.status != ParseStatus::Run || !fitsRun(checkpoint, run.options))
        return refuse(err, path + " is damaged: its state does not fit the run of its options", kExitRefused);
    return runBatch(run.options, out, err, showProgress, &checkpoint);
}
