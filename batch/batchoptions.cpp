#include "batch/batchoptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <limits>

#include "batch/latticepng.h"
#include "batch/mpifarm.h"
#include "batch/observation.h"
#include "batch/optionforms.h"
#include "model/lattice.h"

namespace {

constexpr std::int64_t kMostSteps = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMostReplicas = 1000000;
constexpr std::int64_t kMostThreads = 1024;
constexpr std::int64_t kMostScale = 1000;

// The options of a sweep, read as text or signed numbers and checked once
// the whole command line is read.
struct SweepTexts {
    std::string sizes;
    std::string probabilities;
    std::string generator = "pcg64";
    std::string sites = "original";
    std::int64_t replicas = 100;
    std::int64_t maxSteps = 0;
    std::int64_t threads = 0;
    double belief = 1;
    CLI::Option* beliefOption = nullptr;
    std::string observe;
    CLI::Option* observeOption = nullptr;
};

CLI::App* addSweepCommand(CLI::App& app, SweepOptions& options, SweepTexts& texts)
{
    CLI::App* sweep = app.add_subcommand(
        "sweep",
        "Run every lattice size with every P(S = 1), each point from the same seeds, until consensus; writes "
        "runs.csv (a row per run, as runs finish), summary.csv (exit probability with its 95 % Wilson interval, "
        "consensus steps) and pictures of both into the folder");
    sweep->add_option("--sizes", texts.sizes, "Square sides (20,50,100) or W x H pairs (30x20), comma-separated")
        ->option_text("LIST")
        ->required();
    sweep->add_option("--p1", texts.probabilities,
                      "Probabilities of opinion 1 at the start: a list (0.3,0.5) or a range from:to:step "
                      "(0.30:0.70:0.05)")
        ->option_text("LIST")
        ->required();
    sweep->add_option("--replicas", texts.replicas, "Runs per point, from the seeds S, ..., S + R - 1 (default 100)")
        ->check(CLI::Range(std::int64_t(1), kMostReplicas))
        ->option_text("R");
    sweep->add_option("--seed", options.seed, "The first seed (default 1)")->option_text("S");
    sweep->add_option("--max-steps", texts.maxSteps, "The most steps a run takes before it counts as unfinished")
        ->transform(wholeCountForm())
        ->check(CLI::Range(std::int64_t(1), kMostSteps))
        ->option_text("N")
        ->required();
    sweep->add_option("--out", options.folder, "The folder of the results (made when missing)")
        ->option_text("DIR")
        ->required();
    texts.beliefOption =
        sweep->add_option("--belief", texts.belief,
                          "Probability that an agreeing pair persuades, from 0 to 1 (default 1), for every point")
            ->option_text("B");
    sweep->add_option("--generator", texts.generator,
                      "The random generator of every run: pcg64 (the default) or original, as for single runs")
        ->check(CLI::IsMember({"original", "pcg64"}))
        ->option_text("original|pcg64");
    sweep->add_option("--sites", texts.sites,
                      "Site choices, each run at every point: original (the default), uniform, or both "
                      "(original,uniform)")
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
    return sweep;
}

// The sweep's lists, read once the command line is whole; false with the reason.
bool finishSweepOptions(const SweepTexts& texts, SweepOptions& options, std::string& error)
{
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
    // Written so that NaN fails it too.
    if (!(texts.belief >= 0 && texts.belief <= 1)) {
        error = "--belief must be a probability from 0 to 1";
        return false;
    }
    if (texts.observeOption->count() > 0 && !parseObserveTimes(texts.observe, options.observeTimes, error)) {
        error = "--observe " + texts.observe + ": " + error;
        return false;
    }
    if (texts.beliefOption->count() > 0)
        options.belief = {texts.beliefOption->as<std::string>(), texts.belief};
    options.generator = texts.generator == "original" ? GeneratorChoice::Original : GeneratorChoice::Pcg64;
    options.replicas = static_cast<std::uint32_t>(texts.replicas);
    options.maxSteps = static_cast<std::uint64_t>(texts.maxSteps);
    options.threads = static_cast<unsigned>(texts.threads);
    return true;
}

}  // namespace

const char* generatorName(GeneratorChoice generator)
{
    return generator == GeneratorChoice::Pcg64 ? "pcg64" : "original";
}

const char* sitesName(SiteChoice sites) { return sites == SiteChoice::Uniform ? "uniform" : "original"; }

ParsedOptions parseBatchOptions(int argc, const char* const argv[])
{
    ParsedOptions parsed;
    BatchOptions& options = parsed.options;
    // Counts are read as signed 64-bit numbers and bounded here: an unsigned
    // option would take "-5" as a huge count.
    std::int64_t width = options.width;
    std::int64_t height = options.height;
    double probOne = options.probOne;
    double probBelief = options.probBelief;
    std::int64_t steps = 0;
    std::int64_t maxSteps = 0;
    std::int64_t every = 1;
    std::int64_t replicas = 1;
    std::int64_t threads = 0;
    std::int64_t pngEvery = 0;
    std::int64_t pngScale = 1;
    std::string generator = "pcg64";
    std::string sites = "original";

    CLI::App app{"Runs the persuasion model of Model Vellomar without a window. Prints seed,steps,ones,consensus "
                 "for each run; exit code 0 when done, 1 when a run failed, 2 for refused options or input, "
                 "130 (143) when stopped by Ctrl-C (SIGTERM). `vellomar-batch sweep --help` tells of studies over "
                 "sizes and probabilities.",
                 "vellomar-batch"};
    if (!farmHasMpi())
        app.footer(kNoMpiNote);
    SweepTexts sweepTexts;
    CLI::App* sweep = addSweepCommand(app, parsed.sweep, sweepTexts);

    auto* input = app.add_option("--input", options.input,
                                 "Start from this .spn file: a header \"W = <w>, H = <h>\" and W x H values 0 or 1; "
                                 "every replica starts from it")
                      ->option_text("FILE")
                      ->group("Start");
    auto* widthOption = app.add_option("--width", width, "Or start from a random fill of this width (default 20)")
                            ->check(CLI::Range(std::int64_t(1), kMaxLatticeSide))
                            ->option_text("W")
                            ->group("Start");
    auto* heightOption = app.add_option("--height", height, "... and height (default 20)")
                             ->check(CLI::Range(std::int64_t(1), kMaxLatticeSide))
                             ->option_text("H")
                             ->group("Start");
    auto* probOption = app.add_option("--p1", probOne, "... with this probability of opinion 1 (default 0.5)")
                           ->option_text("P")
                           ->group("Start");
    input->excludes(widthOption)->excludes(heightOption)->excludes(probOption);
    app.add_option("--seed", options.seed,
                   "What the random generator is seeded from (default 1); with --generator original its start "
                   "state, as in the desktop program")
        ->option_text("S")
        ->group("Start");
    app.add_option("--generator", generator,
                   "The random generator: pcg64 (the default; seeded from the seed alone, so any replica can be "
                   "run again by itself) or original (the desktop program's 15-bit generator, which reproduces its "
                   "runs exactly, but whose consecutive seeds give correlated runs)")
        ->check(CLI::IsMember({"original", "pcg64"}))
        ->option_text("original|pcg64")
        ->group("Randomness");
    app.add_option("--sites", sites,
                   "How a step's site is drawn: original (the desktop program's formula, under which the last "
                   "column and row come up 1 draw in 32768; the default) or uniform (every column and row "
                   "equally likely)")
        ->check(CLI::IsMember({"original", "uniform"}))
        ->option_text("original|uniform")
        ->group("Randomness");

    auto* stepsOption = app.add_option("--steps", steps, "Take N persuasion steps (digits, or such as 1e6)")
                            ->transform(wholeCountForm())
                            ->check(CLI::Range(std::int64_t(0), kMostSteps))
                            ->option_text("N")
                            ->group("Run");
    auto* untilOption = app.add_flag("--until-consensus", options.untilConsensus,
                                     "Or stop after the first step that leaves every cell with the same opinion "
                                     "(no step when they all agree from the start)")
                            ->option_text(" ")
                            ->group("Run");
    auto* maxStepsOption = app.add_option("--max-steps", maxSteps, "... but take at most N steps")
                               ->transform(wholeCountForm())
                               ->check(CLI::Range(std::int64_t(0), kMostSteps))
                               ->option_text("N")
                               ->group("Run");
    stepsOption->excludes(untilOption)->excludes(maxStepsOption);
    untilOption->needs(maxStepsOption);
    maxStepsOption->needs(untilOption);
    app.add_option("--belief", probBelief,
                   "Probability that an agreeing pair persuades, from 0 to 1 (default 1: always, one draw "
                   "fewer per step)")
        ->option_text("P")
        ->group("Run");

    app.add_option("--output", options.output, "Write the final lattice to this .spn file")
        ->option_text("FILE")
        ->group("Output");
    auto* csvOption = app.add_option("--csv", options.csv,
                                     "Write step,ones_fraction,active_bonds,clusters,largest_cluster,persistence,"
                                     "autocorrelation to this CSV file: at step 0, every K steps and at the last step")
                          ->option_text("FILE")
                          ->group("Output");
    app.add_option("--every", every, "... with K steps between lines (default 1)")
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
    auto* pngEveryOption = app.add_option("--png-every", pngEvery, "... with K steps between pictures")
                               ->transform(wholeCountForm())
                               ->check(CLI::Range(std::int64_t(1), kMostSteps))
                               ->option_text("K")
                               ->group("Output");
    pngDirOption->needs(pngEveryOption);
    pngEveryOption->needs(pngDirOption);
    app.add_option("--png-scale", pngScale, "Pixels a cell on each side of the pictures (default 1)")
        ->check(CLI::Range(std::int64_t(1), kMostScale))
        ->option_text("K")
        ->group("Output");

    app.add_option("--replicas", replicas,
                   "Run R independent runs from the seeds S, S + 1, ..., S + R - 1, each with its own fill "
                   "and steps (default 1); prints a line per run, in seed order, as soon as it and those before "
                   "it are done. Not with --output, --csv or pictures")
        ->check(CLI::Range(std::int64_t(1), kMostReplicas))
        ->option_text("R")
        ->group("Replicas");
    app.add_option("--threads", threads, "Threads that share the replicas (default: one per core)")
        ->check(CLI::Range(std::int64_t(1), kMostThreads))
        ->option_text("T")
        ->group("Replicas");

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

    if (sweep->parsed()) {
        if (finishSweepOptions(sweepTexts, parsed.sweep, parsed.text))
            parsed.status = ParseStatus::Sweep;
        return parsed;
    }
    // Infinities and NaN parse as numbers, but no probability is meant by them.
    if (!(probOne >= 0 && probOne <= 1)) {
        parsed.text = "--p1 " + probOption->as<std::string>() + " is not a probability between 0 and 1";
        return parsed;
    }
    // Written so that NaN fails it too.
    if (!(probBelief >= 0 && probBelief <= 1)) {
        parsed.text = "--belief must be a probability from 0 to 1";
        return parsed;
    }
    if (!latticeSizeAllowed(width, height)) {
        parsed.text = "a lattice of " + std::to_string(width) + " x " + std::to_string(height) +
                      " cells is larger than " + std::to_string(kMaxLatticeCells) + " cells";
        return parsed;
    }
    if (stepsOption->count() == 0 && !options.untilConsensus) {
        parsed.text = "say how long to run: --steps N, or --until-consensus --max-steps N";
        return parsed;
    }
    const bool pictures = !options.png.empty() || !options.pngFolder.empty();
    if (replicas > 1 && (!options.output.empty() || !options.csv.empty() || pictures)) {
        parsed.text = "--output, --csv and the pictures describe a single run; leave them out with --replicas";
        return parsed;
    }
    // A file's lattice is checked for its picture once it is read.
    if (pictures && options.input.empty() &&
        !latticePngSizeAllowed(std::uint32_t(width), std::uint32_t(height), std::uint32_t(pngScale))) {
        parsed.text = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                      " cells at --png-scale " + std::to_string(pngScale) +
                      " is too large (at most 1000000 pixels a side, 268435456 in all)";
        return parsed;
    }
    options.width = static_cast<std::uint32_t>(width);
    options.height = static_cast<std::uint32_t>(height);
    // As the Random command takes its probability: a double narrowed to float.
    options.probOne = static_cast<float>(probOne);
    options.probBelief = static_cast<float>(probBelief);
    options.steps = static_cast<std::uint64_t>(options.untilConsensus ? maxSteps : steps);
    options.every = static_cast<std::uint64_t>(every);
    options.pngEvery = static_cast<std::uint64_t>(pngEvery);
    options.pngScale = static_cast<std::uint32_t>(pngScale);
    options.replicas = static_cast<std::uint32_t>(replicas);
    options.threads = static_cast<unsigned>(threads);
    options.generator = generator == "original" ? GeneratorChoice::Original : GeneratorChoice::Pcg64;
    options.sites = sites == "uniform" ? SiteChoice::Uniform : SiteChoice::Original;
    parsed.status = ParseStatus::Run;
    return parsed;
}
