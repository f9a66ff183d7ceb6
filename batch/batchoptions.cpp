#include "batch/batchoptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <limits>

#include "model/lattice.h"

namespace {

constexpr std::int64_t kMostSteps = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMostReplicas = 1000000;

}  // namespace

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

    CLI::App app{"Runs the persuasion model of Model Vellomar without a window. Prints seed,steps,ones,consensus "
                 "for each run; exit code 0 when done, 1 when a run failed, 2 for refused options or input.",
                 "vellomar-batch"};

    auto* input = app.add_option("--input", options.input,
                                 "Start from this .spn file, read into a 20 x 20 lattice as the desktop program "
                                 "opens it; every replica starts from it")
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
    app.add_option("--seed", options.seed, "Start state of the random generator (default 1, as the desktop program)")
        ->option_text("S")
        ->group("Start");

    auto* stepsOption = app.add_option("--steps", steps, "Take N persuasion steps")
                            ->check(CLI::Range(std::int64_t(0), kMostSteps))
                            ->option_text("N")
                            ->group("Run");
    auto* untilOption = app.add_flag("--until-consensus", options.untilConsensus,
                                     "Or stop after the first step that leaves every cell with the same opinion "
                                     "(no step when they all agree from the start)")
                            ->option_text(" ")
                            ->group("Run");
    auto* maxStepsOption = app.add_option("--max-steps", maxSteps, "... but take at most N steps")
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
                                     "Write the share of cells holding 1 to this CSV file: at step 0, every K steps "
                                     "and at the last step")
                          ->option_text("FILE")
                          ->group("Output");
    app.add_option("--every", every, "... with K steps between lines (default 1)")
        ->check(CLI::Range(std::int64_t(1), kMostSteps))
        ->needs(csvOption)
        ->option_text("K")
        ->group("Output");

    app.add_option("--replicas", replicas,
                   "Run R independent runs from the seeds S, S + 1, ..., S + R - 1, each with its own fill "
                   "and steps (default 1); prints a line per run, in seed order. Not with --output or --csv")
        ->check(CLI::Range(std::int64_t(1), kMostReplicas))
        ->option_text("R")
        ->group("Replicas");
    app.add_option("--threads", threads, "Threads that share the replicas (default: one per core)")
        ->check(CLI::Range(std::int64_t(1), std::int64_t(1024)))
        ->option_text("T")
        ->group("Replicas");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        parsed.status = ParseStatus::Help;
        parsed.text = app.help();
        return parsed;
    } catch (const CLI::ParseError& error) {
        parsed.text = error.what();
        return parsed;
    }

    // Infinities and NaN parse as numbers, but no probability is meant by them.
    if (!std::isfinite(probOne)) {
        parsed.text = "--p1 is not a number";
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
    if (replicas > 1 && (!options.output.empty() || !options.csv.empty())) {
        parsed.text = "--output and --csv describe a single run; leave them out with --replicas";
        return parsed;
    }
    options.width = static_cast<std::uint32_t>(width);
    options.height = static_cast<std::uint32_t>(height);
    // As the Random command takes its probability: a double narrowed to float.
    options.probOne = static_cast<float>(probOne);
    options.probBelief = static_cast<float>(probBelief);
    options.steps = static_cast<std::uint64_t>(options.untilConsensus ? maxSteps : steps);
    options.every = static_cast<std::uint64_t>(every);
    options.replicas = static_cast<std::uint32_t>(replicas);
    options.threads = static_cast<unsigned>(threads);
    parsed.status = ParseStatus::Run;
    return parsed;
}
