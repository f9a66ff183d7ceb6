/*
 * Builds the CLI11 command line of vellomar-batch and turns what it reads into ParsedOptions.
 * Options are first read into SweepTexts or RunTexts, as text or signed 64-bit numbers, so that a
 * negative or malformed value can be refused rather than wrap. Only after app.parse succeeds are
 * they checked together by finishSweepOptions or finishRunOptions and narrowed into SweepOptions
 * or BatchOptions. The sweep subcommand and the single-run options hang off one app, and whether
 * the subcommand was parsed picks which path finishes. The status stays Error unless help was
 * asked for or a finishing step succeeds, with the reason left in parsed.text.
 */
#include "batch/batchoptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "batch/latticepng.h"
#include "batch/mpifarm.h"
#include "batch/observation.h"
#include "batch/optionforms.h"
#include "model/lattice.h"

namespace {

// The upper bounds that the Range checks hold the signed counts to; kMostSteps is the whole
// positive int64 range, which the later casts to uint64 keep unchanged.
constexpr std::int64_t kMostSteps = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMostReplicas = 1000000;
constexpr std::int64_t kMostThreads = 1024;
constexpr std::int64_t kMostScale = 1000;

// --png-scale's text: "K" pixels a cell, or "1/K" cells a pixel each way;
// false when it is neither, within kMostScale.
bool pngScaleOf(const std::string& text, PngScale& scale)
{
    // A leading "1/" means one pixel for several cells, and the digits after it must fill the rest
    // of the text exactly. For "1/4", count is 4 and the scale is PngScale(1, 4); for "3" it is
    // PngScale(3, 1).
    const bool shrunk = text.rfind("1/", 0) == 0;
    const char* first = text.data() + (shrunk ? 2 : 0);
    const char* last = text.data() + text.size();
    std::uint32_t count = 0;
    const auto read = std::from_chars(first, last, count);
    // Fails on empty digits, a sign, trailing text or a count too large for uint32, and on "1/1",
    // since shrinking needs K of at least 2; "0" fails the lower bound of 1.
    if (read.ec != std::errc() || read.ptr != last || count < (shrunk ? 2u : 1u) || count > kMostScale)
        return false;
    scale = shrunk ? PngScale(1, count) : PngScale(count, 1);
    return true;
}

// The options of a sweep, read as text or signed numbers and checked once
// the whole command line is read.
struct SweepTexts {
    std::string sizes;
    std::string probabilities;
    std::string generator = "pcg64";
    std::string sites = "original";
    std::string boundaries = "open";
    std::int64_t replicas = 100;
    std::int64_t maxSteps = 0;
    std::int64_t threads = 0;
    double belief = 1;
    // Kept so that finishing can tell whether --belief was typed and can quote its text as typed.
    CLI::Option* beliefOption = nullptr;
    std::string observe;
    // Kept so that finishing can tell whether --observe was typed; its text is parsed only then.
    CLI::Option* observeOption = nullptr;
};

// Declared ahead because finishSweepOptions, above its definition, calls it.
std::vector<GivenOption> givenOptions(const CLI::App& app);

// The generator option of single runs and of sweeps, with its own help.
void addGeneratorOption(CLI::App& app, std::string& text, const std::string& help, const std::string& group)
{
    // IsMember refuses any other name during the parse, and option_text sets the help's
    // placeholder.
    CLI::Option* option = app.add_option("--generator", text, help)
                              ->check(CLI::IsMember({"original", "pcg64"}))
                              ->option_text("original|pcg64");
    // Sweeps pass an empty group, so there the option stays in the subcommand's default group.
    if (!group.empty())
        option->group(group);
}

// An option of a single run that names one of two choices.
void addChoiceOption(CLI::App& app, const std::string& name, std::string& text, const std::string& first,
                     const std::string& second, const std::string& help, const std::string& group)
{
    app.add_option(name, text, help)
        ->check(CLI::IsMember({first, second}))
        ->option_text(first + "|" + second)
        ->group(group);
}

GeneratorChoice generatorOf(const std::string& text)
{
    // Any text but "original" gives Pcg64; the IsMember check has already limited the text to the
    // two names.
    return text == "original" ? GeneratorChoice::Original : GeneratorChoice::Pcg64;
}

// The probability of persuasion, of single runs and of sweeps alike; false
// with the reason.
bool beliefAllowed(double belief, std::string& error)
{
    // Written so that NaN fails it too.
    if (belief >= 0 && belief <= 1)
        return true;
    error = "--belief must be a probability from 0 to 1";
    return false;
}

CLI::App* addSweepCommand(CLI::App& app, SweepOptions& options, SweepTexts& texts)
{
    // Options used as they stand, such as seed and folder, bind straight into options; the lists
    // and signed counts bind into texts, to be checked after the parse.
    CLI::App* sweep = app.add_subcommand(
        "sweep",
        "Run every lattice size with every P(S = 1), each point from the same seeds, until consensus; writes "
        "runs.csv (a row per run, as runs finish), summary.csv (exit probability with its 95 % Wilson interval, "
        "consensus steps) and pictures of both into the folder");
    sweep->add_option("--sizes", texts.sizes, "Square sides (20,50,100) or W x H pairs (30x20), comma-separated")
        ->option_text("LIST");
    sweep->add_option("--p1", texts.probabilities,
                      "Probabilities of opinion 1 at the start: a list (0.3,0.5) or a range from:to:step "
                      "(0.30:0.70:0.05)")
        ->option_text("LIST");
    sweep->add_option("--replicas", texts.replicas, "Runs per point, from the seeds S, ..., S + R - 1 (default 100)")
        ->check(CLI::Range(std::int64_t(1), kMostReplicas))
        ->option_text("R");
    sweep->add_option("--seed", options.seed, "The first seed (default 1)")->option_text("S");
    // Its Range starts at 1, so every sweep run has a step limit, unlike --steps of a single run,
    // which allows 0.
    sweep->add_option("--max-steps", texts.maxSteps, "The most steps a run takes before it counts as unfinished")
        ->transform(wholeCountForm())
        ->check(CLI::Range(std::int64_t(1), kMostSteps))
        ->option_text("N");
    // Required even with --resume, since the folder is where the sweep's options are kept.
    sweep->add_option("--out", options.folder, "The folder of the results (made when missing)")
        ->option_text("DIR")
        ->required();
    texts.beliefOption =
        sweep->add_option("--belief", texts.belief,
                          "Probability that an agreeing pair persuades, from 0 to 1 (default 1), for every point")
            ->option_text("B");
    addGeneratorOption(*sweep, texts.generator,
                       "The random generator of every run: pcg64 (the default) or original, as for single runs", "");
    sweep->add_option("--sites", texts.sites,
                      "Site choices, each run at every point: original (the default), uniform, or both "
                      "(original,uniform)")
        ->option_text("LIST");
    sweep->add_option("--boundary", texts.boundaries,
                      "Edges, each run at every point: open (the default), periodic (a torus), or both "
                      "(open,periodic)")
        ->option_text("LIST");
    texts.observeOption =
        sweep->add_option("--observe", texts.observe,
                          "Sample every run's observables at these times per site (steps / (W x H)): a list "
                          "(1,2,5,10) or log:FROM:TO:N, N times equally spaced in logarithm; writes observables.csv "
                          "(means and 95 % intervals over the runs of each point) and its picture")
            ->option_text("TIMES");
    sweep->add_option("--threads", texts.threads, "Threads that share the runs (default: one per core)")
        ->check(CLI::Range(std::int64_t(1), kMostThreads))
        ->option_text("T");
    sweep->add_flag("--resume", options.resume,
                    "Go on with the interrupted sweep in the --out folder, with the options it was started with "
                    "(kept in the folder): its whole rows are kept and the remaining runs done")
        ->option_text(" ");
    return sweep;
}

// The sweep's lists, read once the command line is whole; false with the reason.
bool finishSweepOptions(const CLI::App& sweep, const SweepTexts& texts, SweepOptions& options, std::string& error)
{
    // given is recorded before the resume return, so a resumed sweep still has the options typed
    // beside --resume.
    options.given = givenOptions(sweep);
    if (options.resume)
        return true;
    // Required unless the folder's options are taken (--resume).
    for (const char* name : {"--sizes", "--p1", "--max-steps"})
        if (sweep.get_option(name)->count() == 0) {
            error = std::string(name) + " is required";
            return false;
        }
    // Each list parser leaves its own reason in error; the option and its typed text are put
    // before it, so that the one-line refusal names what was wrong.
    if (!parseSizeList(texts.sizes, options.sizes, error)) {
        error = "--sizes " + texts.sizes + ": " + error;
        return false;
    }
    if (!parseProbabilityList(texts.probabilities, options.probabilities, error)) {
        error = "--p1 " + texts.probabilities + ": " + error;
        return false;
    }
    if (!parseSiteList(texts.sites, options.sites, error)) {
        error = "--sites " + texts.sites + ": " + error;
        return false;
    }
    if (!parseBoundaryList(texts.boundaries, options.boundaries, error)) {
        error = "--boundary " + texts.boundaries + ": " + error;
        return false;
    }
    if (!beliefAllowed(texts.belief, error))
        return false;
    // Times are parsed only when --observe was typed; otherwise observeTimes stays empty, which
    // means no sampling.
    if (texts.observeOption->count() > 0 && !parseObserveTimes(texts.observe, options.observeTimes, error)) {
        error = "--observe " + texts.observe + ": " + error;
        return false;
    }
    // Observing needs each lattice at one byte a cell, so with --observe every size must pass
    // latticeSizeAllowed; the first size too large is named in the refusal.
    for (const LatticeSize& size : options.sizes)
        if (texts.observeOption->count() > 0 && !latticeSizeAllowed(size.width, size.height)) {
            error = "--observe needs the lattice at one byte a cell, at most " + std::to_string(kMaxLatticeCells) +
                    " cells; " + std::to_string(size.width) + " x " + std::to_string(size.height) + " is more";
            return false;
        }
    // belief keeps its default {"1", 1.0} unless --belief was typed; then its text is taken as
    // typed, so "0.50" stays "0.50" for the belief column.
    if (texts.beliefOption->count() > 0)
        options.belief = {texts.beliefOption->as<std::string>(), texts.belief};
    options.generator = generatorOf(texts.generator);
    // The casts cannot wrap: replicas is held from 1 to kMostReplicas, max steps from 1, and
    // threads is 0 when unset or from 1 to kMostThreads.
    options.replicas = static_cast<std::uint32_t>(texts.replicas);
    options.maxSteps = static_cast<std::uint64_t>(texts.maxSteps);
    options.threads = static_cast<unsigned>(texts.threads);
    return true;
}

// The options of a single run or of replicas, read as text or signed
// numbers and checked once the whole command line is read: an unsigned
// option would take "-5" as a huge count.
struct RunTexts {
    // Starts from the defaults of BatchOptions, widened to the signed types the options are read
    // into.
    explicit RunTexts(const BatchOptions& options)
        : width(options.width), height(options.height), probOne(options.probOne), probBelief(options.probBelief)
    {
    }
    std::int64_t width;
    std::int64_t height;
    double probOne;
    double probBelief;
    std::int64_t steps = 0;
    std::int64_t maxSteps = 0;
    std::int64_t every = 1;
    std::int64_t replicas = 1;
    std::int64_t threads = 0;
    std::int64_t pngEvery = 0;
    std::string pngScale = "1";
    std::int64_t checkpointEvery = 0;
    std::string generator = "pcg64";
    std::string sites = "original";
    std::string boundary = "open";
    // Kept to ask whether --p1 and --steps were typed, and to quote --p1 as typed in its refusal.
    CLI::Option* probOption = nullptr;
    CLI::Option* stepsOption = nullptr;
};

void addStartOptions(CLI::App& app, BatchOptions& options, RunTexts& texts)
{
    auto* input = app.add_option("--input", options.input,
                                 "Start from this .spn file: a header \"W = <w>, H = <h>\" and W x H values 0 or 1; "
                                 "every replica starts from it")
                      ->option_text("FILE")
                      ->group("Start");
    auto* widthOption = app.add_option("--width", texts.width, "Or start from a random fill of this width (default 20)")
                            ->check(CLI::Range(std::int64_t(1), kMaxLatticeSide))
                            ->option_text("W")
                            ->group("Start");
    auto* heightOption = app.add_option("--height", texts.height, "... and height (default 20)")
                             ->check(CLI::Range(std::int64_t(1), kMaxLatticeSide))
                             ->option_text("H")
                             ->group("Start");
    texts.probOption = app.add_option("--p1", texts.probOne, "... with this probability of opinion 1 (default 0.5)")
                           ->option_text("P")
                           ->group("Start");
    // A file start rules out the random fill's width, height and --p1; CLI11 refuses such a pair
    // during the parse.
    input->excludes(widthOption)->excludes(heightOption)->excludes(texts.probOption);
    app.add_option("--seed", options.seed,
                   "What the random generator is seeded from (default 1); with --generator original its start "
                   "state, as in the desktop program")
        ->option_text("S")
        ->group("Start");
}

void addRandomnessOptions(CLI::App& app, RunTexts& texts)
{
    addGeneratorOption(app, texts.generator,
                       "The random generator: pcg64 (the default; seeded from the seed alone, so any replica can be "
                       "run again by itself) or original (the desktop program's 15-bit generator, which reproduces "
                       "its runs exactly, but whose consecutive seeds give correlated runs)",
                       "Randomness");
    addChoiceOption(app, "--sites", texts.sites, "original", "uniform",
                    "How a step's site is drawn: original (the desktop program's formula, under which the last "
                    "column and row come up 1 draw in 32768; the default) or uniform (every column and row "
                    "equally likely)",
                    "Randomness");
}

void addRunOptions(CLI::App& app, BatchOptions& options, RunTexts& texts)
{
    // Zero steps passes the Range here, so a run may take no step at all.
    texts.stepsOption = app.add_option("--steps", texts.steps, "Take N persuasion steps (digits, or such as 1e6)")
                            ->transform(wholeCountForm())
                            ->check(CLI::Range(std::int64_t(0), kMostSteps))
                            ->option_text("N")
                            ->group("Run");
    auto* untilOption = app.add_flag("--until-consensus", options.untilConsensus,
                                     "Or stop after the first step that leaves every cell with the same opinion "
                                     "(no step when they all agree from the start)")
                            ->option_text(" ")
                            ->group("Run");
    auto* maxStepsOption = app.add_option("--max-steps", texts.maxSteps, "... but take at most N steps")
                               ->transform(wholeCountForm())
                               ->check(CLI::Range(std::int64_t(0), kMostSteps))
                               ->option_text("N")
                               ->group("Run");
    // --steps excludes both of the other two, while --until-consensus and --max-steps each need
    // the other. That leaves only "--steps N" or both of the latter; giving none is refused in
    // finishRunOptions.
    texts.stepsOption->excludes(untilOption)->excludes(maxStepsOption);
    untilOption->needs(maxStepsOption);
    maxStepsOption->needs(untilOption);
    // No range check here: beliefAllowed checks it after the parse, with the same rule as for
    // sweeps.
    app.add_option("--belief", texts.probBelief,
                   "Probability that an agreeing pair persuades, from 0 to 1 (default 1: always, one draw "
                   "fewer per step)")
        ->option_text("P")
        ->group("Run");
    addChoiceOption(app, "--boundary", texts.boundary, "open", "periodic",
                    "The lattice's edges: open (the default: a cell in the last column or row pairs with the one "
                    "before it, blocks are cut off at the sides) or periodic (a torus: the last column's neighbour "
                    "is the first, the top row's the bottom one)",
                    "Run");
}

void addOutputOptions(CLI::App& app, BatchOptions& options, RunTexts& texts)
{
    app.add_option("--output", options.output, "Write the final lattice to this .spn file")
        ->option_text("FILE")
        ->group("Output");
    auto* csvOption = app.add_option("--csv", options.csv,
                                     "Write step,ones_fraction,active_bonds,clusters,largest_cluster,persistence,"
                                     "autocorrelation to this CSV file: at step 0, every K steps and at the last step")
                          ->option_text("FILE")
                          ->group("Output");
    // needs makes --every, --plot and --plot-log refused without the option they refine, rather
    // than silently ignored.
    app.add_option("--every", texts.every, "... with K steps between lines (default 1)")
        ->transform(wholeCountForm())
        ->check(CLI::Range(std::int64_t(1), kMostSteps))
        ->needs(csvOption)
        ->option_text("K")
        ->group("Output");
    auto* plotOption =
        app.add_option("--plot", options.plot,
                       "... and draw the share of ones and of active bonds against time per site (steps / (W x H)) "
                       "into this PNG picture, with its gnuplot script beside")
            ->needs(csvOption)
            ->option_text("FILE.png")
            ->group("Output");
    app.add_flag("--plot-log", options.plotLogTime, "... with a logarithmic time axis")
        ->needs(plotOption)
        ->option_text(" ")
        ->group("Output");
    app.add_option("--png", options.png,
                   "Write the final lattice as a PNG picture: 1 red, 0 blue, row 0 at the bottom")
        ->option_text("FILE")
        ->group("Output");
    auto* pngDirOption = app.add_option("--png-dir", options.pngFolder,
                                        "Write the lattice as step_<count>.png into this folder at step 0, every K "
                                        "steps (--png-every) and at the last step")
                             ->option_text("DIR")
                             ->group("Output");
    auto* pngEveryOption = app.add_option("--png-every", texts.pngEvery, "... with K steps between pictures")
                               ->transform(wholeCountForm())
                               ->check(CLI::Range(std::int64_t(1), kMostSteps))
                               ->option_text("K")
                               ->group("Output");
    // The folder and its interval need each other, so a time-lapse always has both a place and a
    // spacing.
    pngDirOption->needs(pngEveryOption);
    pngEveryOption->needs(pngDirOption);
    app.add_option("--png-scale", texts.pngScale,
                   "Pixels a cell on each side of the pictures (default 1), or 1/K: a pixel for each K x K cells, "
                   "coloured between blue and red by their share of ones")
        ->check(CLI::Validator(
            [](std::string& text) {
                PngScale scale;
                return pngScaleOf(text, scale) ? std::string()
                                               : text + " is not a whole number from 1 to " +
                                                     std::to_string(kMostScale) + " or 1/K with K from 2 to " +
                                                     std::to_string(kMostScale);
            },
            "K or 1/K", ""))
        ->option_text("K|1/K")
        ->group("Output");
}

void addReplicaOptions(CLI::App& app, RunTexts& texts)
{
    app.add_option("--replicas", texts.replicas,
                   "Run R independent runs from the seeds S, S + 1, ..., S + R - 1, each with its own fill "
                   "and steps (default 1); prints a line per run, in seed order, as soon as it and those before "
                   "it are done. Not with --output, --csv or pictures")
        ->check(CLI::Range(std::int64_t(1), kMostReplicas))
        ->option_text("R")
        ->group("Replicas");
    app.add_option("--threads", texts.threads, "Threads that share the replicas (default: one per core)")
        ->check(CLI::Range(std::int64_t(1), kMostThreads))
        ->option_text("T")
        ->group("Replicas");
}

void addLongRunOptions(CLI::App& app, BatchOptions& options, RunTexts& texts, std::string& resumeFrom)
{
    auto* checkpointOption =
        app.add_option("--checkpoint", options.checkpoint,
                       "Keep the single run's whole state in this file every K steps (--checkpoint-every) and when "
                       "it is interrupted, so that --resume can go on with it")
            ->option_text("FILE")
            ->group("Long runs");
    app.add_option("--checkpoint-every", texts.checkpointEvery, "... with K steps between checkpoints")
        ->transform(wholeCountForm())
        ->check(CLI::Range(std::int64_t(1), kMostSteps))
        ->needs(checkpointOption)
        ->option_text("K")
        ->group("Long runs");
    // Its text goes to resumeFrom rather than BatchOptions; a non-empty value makes the parse a
    // Resume and skips finishRunOptions.
    app.add_option("--resume", resumeFrom,
                   "Go on with the run kept in this checkpoint, to the same end and the same files as if never "
                   "stopped; only --output, --png, --plot, --plot-log, --threads and the checkpoint's options "
                   "may be given besides")
        ->option_text("FILE")
        ->group("Long runs");
}

// The options given on the command line, as typed.
std::vector<GivenOption> givenOptions(const CLI::App& app)
{
    // Options with a zero count are left out, so values taken from defaults are never recorded as
    // given.
    std::vector<GivenOption> given;
    for (const CLI::Option* option : app.get_options())
        if (option->count() > 0)
            given.push_back({option->get_name(), option->results()});
    return given;
}

}  // namespace

std::string optionNeedingBytes(const BatchOptions& options)
{
    // The order of this table decides which option a refusal names when several are given: --csv
    // before --png-dir before --checkpoint.
    const std::pair<const char*, const std::string*> named[] = {{"--csv", &options.csv},
                                                                {"--png-dir", &options.pngFolder},
                                                                {"--checkpoint", &options.checkpoint}};
    for (const auto& [name, value] : named)
        if (!value->empty())
            return name;
    // Empty when none of the three holds a path.
    return "";
}

namespace {

// The run's options, checked together once the command line is whole; false
// with the reason.
bool finishRunOptions(const RunTexts& texts, BatchOptions& options, std::string& error)
{
    // Infinities and NaN parse as numbers, but no probability is meant by them.
    if (!(texts.probOne >= 0 && texts.probOne <= 1)) {
        // The message quotes --p1 as typed, such as "inf" or "1.5", rather than the double it
        // parsed to.
        error = "--p1 " + texts.probOption->as<std::string>() + " is not a probability between 0 and 1";
        return false;
    }
    if (!beliefAllowed(texts.probBelief, error))
        return false;
    const std::string size = std::to_string(texts.width) + " x " + std::to_string(texts.height);
    // Both sides are non-negative after the Range checks, so the casts keep their values; for
    // example, 3000 x 4000 gives 12000000 cells, compared with kMaxBatchCells.
    if (std::uint64_t(texts.width) * std::uint64_t(texts.height) > kMaxBatchCells) {
        error = "a lattice of " + size + " cells is larger than " + std::to_string(kMaxBatchCells) + " cells";
        return false;
    }
    const std::string byteOption = optionNeedingBytes(options);
    // Past kMaxLatticeCells the lattice can only be held as bits, so an option that needs bytes is
    // refused, naming the first such option that was given.
    if (!latticeSizeAllowed(texts.width, texts.height) && !byteOption.empty()) {
        error = byteOption + " needs the lattice at one byte a cell, at most " + std::to_string(kMaxLatticeCells) +
                " cells; " + size + " is more";
        return false;
    }
    // Since the until options are tied by needs, untilConsensus being false with no --steps means
    // nothing said how long to run.
    if (texts.stepsOption->count() == 0 && !options.untilConsensus) {
        error = "say how long to run: --steps N, or --until-consensus --max-steps N";
        return false;
    }
    const bool pictures = !options.png.empty() || !options.pngFolder.empty();
    if (texts.replicas > 1 && (!options.output.empty() || !options.csv.empty() || pictures)) {
        error = "--output, --csv and the pictures describe a single run; leave them out with --replicas";
        return false;
    }
    if (texts.replicas > 1 && !options.checkpoint.empty()) {
        error = "--checkpoint keeps a single run; leave it out with --replicas (a sweep resumes with --resume)";
        return false;
    }
    // The result is ignored: the validator has already refused any text that pngScaleOf rejects,
    // and the default "1" gives PngScale(1, 1).
    pngScaleOf(texts.pngScale, options.pngScale);
    // A file's lattice is checked for its picture once it is read.
    if (pictures && options.input.empty() &&
        !latticePngSizeAllowed(std::uint32_t(texts.width), std::uint32_t(texts.height),
                               options.pngScale)) {
        error = "a picture of " + std::to_string(texts.width) + " x " + std::to_string(texts.height) +
                " cells at --png-scale " + texts.pngScale +
                " is too large (at most 1000000 pixels a side, 268435456 in all)";
        return false;
    }
    // The Range checks keep both sides within uint32, so these narrowings keep their values.
    options.width = static_cast<std::uint32_t>(texts.width);
    options.height = static_cast<std::uint32_t>(texts.height);
    // As the Random command takes its probability: a double narrowed to float.
    options.probOne = static_cast<float>(texts.probOne);
    options.probBelief = static_cast<float>(texts.probBelief);
    // With --until-consensus, steps carries the cap from --max-steps; otherwise it is the --steps
    // count, which may be 0.
    options.steps = static_cast<std::uint64_t>(options.untilConsensus ? texts.maxSteps : texts.steps);
    options.every = static_cast<std::uint64_t>(texts.every);
    options.pngEvery = static_cast<std::uint64_t>(texts.pngEvery);
    options.replicas = static_cast<std::uint32_t>(texts.replicas);
    options.threads = static_cast<unsigned>(texts.threads);
    options.checkpointEvery = static_cast<std::uint64_t>(texts.checkpointEvery);
    options.generator = generatorOf(texts.generator);
    // Any text but "uniform" or "periodic" maps to the first choice; IsMember has already limited
    // each text to its two names.
    options.sites = texts.sites == "uniform" ? SiteChoice::Uniform : SiteChoice::Original;
    options.boundary = texts.boundary == "periodic" ? Boundary::Periodic : Boundary::Open;
    return true;
}

}  // namespace

// These give back the texts that generatorOf and the choice options accept, so a name written out
// reads back as the same choice.
const char* generatorName(GeneratorChoice generator)
{
    return generator == GeneratorChoice::Pcg64 ? "pcg64" : "original";
}

const char* sitesName(SiteChoice sites) { return sites == SiteChoice::Uniform ? "uniform" : "original"; }

const char* boundaryName(Boundary boundary) { return boundary == Boundary::Periodic ? "periodic" : "open"; }

ParsedOptions parseBatchOptions(int argc, const char* const argv[])
{
    ParsedOptions parsed;
    CLI::App app{"Runs the persuasion model of Model Vellomar without a window. Prints seed,steps,ones,consensus "
                 "for each run; exit code 0 when done, 1 when a run failed, 2 for refused options or input, "
                 "130 (143) when stopped by Ctrl-C (SIGTERM). `vellomar-batch sweep --help` tells of studies over "
                 "sizes and probabilities.",
                 "vellomar-batch"};
    // The footer is added only when the build has no MPI, so help then carries that note.
    if (!farmHasMpi())
        app.footer(kNoMpiNote);
    // CLI11 writes into the bound variables during the parse, so these texts must live until
    // finishing reads them; both are locals of this function.
    SweepTexts sweepTexts;
    CLI::App* sweep = addSweepCommand(app, parsed.sweep, sweepTexts);
    RunTexts runTexts(parsed.options);
    addStartOptions(app, parsed.options, runTexts);
    addRandomnessOptions(app, runTexts);
    addRunOptions(app, parsed.options, runTexts);
    addOutputOptions(app, parsed.options, runTexts);
    addReplicaOptions(app, runTexts);
    addLongRunOptions(app, parsed.options, runTexts, parsed.resumeFrom);

    // CallForHelp and ExtrasError are caught before the general ParseError they derive from. Help
    // shows the sweep's text when "sweep --help" was typed; an unknown argument gets a hint of the
    // nearest option of the command it was typed to. Every error leaves status at Error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.status = ParseStatus::Help;
        parsed.text = sweep->parsed() ? sweep->help() : app.help();
        return parsed;
    } catch (const CLI::ExtrasError& error) {
        parsed.text = error.what() + closestOptionHint(app.remaining(true), sweep->parsed() ? *sweep : app);
        return parsed;
    } catch (const CLI::ParseError& error) {
        parsed.text = error.what();
        return parsed;
    }

    // Once the sweep subcommand is parsed, the run options bound to the top-level app are neither
    // finished nor recorded.
    if (sweep->parsed()) {
        if (finishSweepOptions(*sweep, sweepTexts, parsed.sweep, parsed.text))
            parsed.status = ParseStatus::Sweep;
        return parsed;
    }
    // Recorded before the resume test, so a resumed single run has the options typed beside
    // --resume to check against its checkpoint.
    parsed.options.given = givenOptions(app);
    if (!parsed.resumeFrom.empty())
        parsed.status = ParseStatus::Resume;
    else if (finishRunOptions(runTexts, parsed.options, parsed.text))
        parsed.status = ParseStatus::Run;
    return parsed;
}
