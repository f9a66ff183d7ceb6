/*
 * Tests the batch runner by running it in the test's own process and comparing its summary, final
 * lattice file and CSV with a reference model stepped one step at a time, using the same
 * generator, site choice, persuasion probability and edges. Further tests check stopping at
 * consensus, when CSV lines are written, replicas on any number of threads, and the note about
 * correlated seeds. They also check writing through links, and that bad input is refused with a
 * single line, exit code 2 and no file touched. A write that fails gives exit code 1 and leaves
 * every target as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../temp_folder.h"
#include "batch_command.h"
#include "files/latticefile.h"
#include "files/observedcolumns.h"
#include "model/observables.h"
#include "model/ownedlattice.h"
#include "model/pcg64generator.h"
#include "model/sitechoice.h"

namespace {

// The model's own path: a lattice stepped one step at a time, by default as
// the main loop steps it (which the runner does with --generator original).
template <typename Sites = OriginalSites, typename Generator = OriginalGenerator>
struct ModelRunWith {
    OwnedLattice lattice;
    Generator generator;
    // The model starts with certain persuasion and open edges; a test sets these fields to match
    // the runner's arguments.
    float probBelief = kAlwaysPersuades;
    Boundary boundary = Boundary::Open;

    // The fill draws from the seeded generator before the first step, so a run that matches this
    // model must fill the lattice the same way from the same stream.
    ModelRunWith(std::uint32_t width, std::uint32_t height, float probOne, std::uint32_t seed)
        : lattice(width, height), generator(seed)
    {
        randomFill(lattice.cells, width, height, probOne, generator);
    }
    // Starting from a given lattice there is no fill, so the generator's first draws go to the
    // steps.
    ModelRunWith(OwnedLattice start, std::uint32_t seed) : lattice(std::move(start)), generator(seed) {}

    void step()
    {
        stepAtRandomSite<Sites>(lattice.cells, lattice.width, lattice.height, generator, probBelief, boundary);
    }
    std::uint64_t ones() const
    {
        // Counts the cells equal to 1 over the one block of cellCount bytes that starts at
        // cells[0].
        const std::uint8_t* first = lattice.cells[0];
        return static_cast<std::uint64_t>(std::count(first, first + lattice.cellCount(), 1));
    }
    // Each call of ones counts the whole lattice again. A 1 x 1 lattice is uniform from the start.
    bool uniform() const { return ones() == 0 || ones() == lattice.cellCount(); }
    std::string summary(std::uint32_t seed, std::uint64_t steps) const
    {
        // The runner's summary line, seed then steps, ones and consensus. Example: seed 9 after
        // 500 steps with 12 ones on 35 cells gives "9,500,12,none".
        const char* consensus = ones() == 0 ? "0" : ones() == lattice.cellCount() ? "1" : "none";
        return std::to_string(seed) + "," + std::to_string(steps) + "," + std::to_string(ones()) + "," + consensus;
    }
    std::string fileText(const TempFolder& folder) const
    {
        // The lattice goes through the program's own file writer and is read back as bytes, so the
        // comparison with the runner's file is exact down to the line ends.
        const std::string path = folder.file("expected.spn");
        writeLatticeFile(path.c_str(), lattice.width, lattice.height, lattice.cells);
        return readBytes(path);
    }
};

using ModelRun = ModelRunWith<>;

// The runner's standard output for a single run: the header line, then one summary line.
std::string summaryOf(const std::string& line) { return "seed,steps,ones,consensus\n" + line + "\n"; }

TEST(BatchRun, MatchesTheModelSteppedOneStepAtATime)
{
    // start holds the runner's arguments; width, height, probOne and seed give the model the same
    // start. An empty start relies on the runner's defaults matching the first case.
    struct Case {
        std::uint32_t width, height;
        float probOne;
        std::uint32_t seed;
        std::uint64_t steps;
        float probBelief;
        std::vector<std::string> start;
    };
    const Case cases[] = {
        // The desktop program's start: seed 1 and the default 20 x 20 fill at 0.5.
        {20, 20, 0.5f, 1, 3000, 1.0f, {}},
        {7, 5, 0.4f, 9, 500, 1.0f, {"--width", "7", "--height", "5", "--p1", "0.4", "--seed", "9"}},
        {1, 9, 0.5f, 77, 300, 1.0f, {"--width", "1", "--height", "9", "--seed", "77"}},
        {300, 200, 0.7f, 3, 2000000, 1.0f, {"--width", "300", "--height", "200", "--p1", "0.7", "--seed", "3"}},
        // A probability of persuasion below 1: four draws a step.
        {20, 20, 0.5f, 1, 3000, 0.5f, {"--belief", "0.5"}},
        {300, 200, 0.7f, 3, 2000000, 0.3f,
         {"--width", "300", "--height", "200", "--p1", "0.7", "--seed", "3", "--belief", "0.3"}},
        {7, 5, 0.4f, 9, 500, 0.0f, {"--width", "7", "--height", "5", "--p1", "0.4", "--seed", "9", "--belief", "0"}},
        {7, 5, 0.4f, 9, 500, 1.0f, {"--width", "7", "--height", "5", "--p1", "0.4", "--seed", "9", "--belief", "1"}},
        // Past the size from which a run steps a copy of its lattice at a bit a cell.
        {1500, 1400, 0.5f, 5, 3000000, 1.0f, {"--width", "1500", "--height", "1400", "--seed", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", seed " + std::to_string(c.seed) +
                     ", P " + std::to_string(c.probBelief));
        TempFolder folder;
        std::vector<std::string> args = c.start;
        // Every case adds --generator original, since ModelRun steps with OriginalGenerator.
        args.insert(args.end(), {"--generator", "original", "--steps", std::to_string(c.steps), "--output",
                                 folder.file("final.spn")});
        const CommandResult result = runCommand(args);

        // The model is stepped exactly c.steps times. The largest cases run millions of steps here
        // as well as in the runner.
        ModelRun model(c.width, c.height, c.probOne, c.seed);
        model.probBelief = c.probBelief;
        for (std::uint64_t k = 0; k < c.steps; ++k)
            model.step();
        // An empty error stream means a correct run prints nothing there, not even a note.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, summaryOf(model.summary(c.seed, c.steps))) << c.width << " x " << c.height;
        // The final lattices must be byte for byte the same, not only in their count of ones.
        EXPECT_EQ(readBytes(folder.file("final.spn")), model.fileText(folder)) << c.width << " x " << c.height;
    }
}

// A run until consensus with --generator and --sites, against the model
// stepped one step at a time with the same generator and site choice, at
// certain persuasion and with the persuasion draw.
template <typename Sites, typename Generator>
void expectRunMatchesTheModel(const std::vector<std::string>& choice, float probBelief)
{
    SCOPED_TRACE("--belief " + std::to_string(probBelief));
    const std::uint32_t width = 30;
    const std::uint32_t height = 17;
    const std::uint32_t seed = 9;
    const std::uint64_t limit = 3000000;
    TempFolder folder;
    // The arguments say in words what the model gets as numbers below: 30 x 17, share 0.45 and
    // seed 9.
    std::vector<std::string> args{"--width", "30", "--height", "17", "--p1", "0.45", "--seed", "9",
                                  "--belief", std::to_string(probBelief), "--until-consensus", "--max-steps",
                                  std::to_string(limit), "--output", folder.file("final.spn")};
    args.insert(args.end(), choice.begin(), choice.end());
    const CommandResult result = runCommand(args);

    ModelRunWith<Sites, Generator> model(width, height, 0.45f, seed);
    model.probBelief = probBelief;
    std::uint64_t steps = 0;
    // The model stops at the first uniform lattice or at the limit, whichever comes first, so
    // steps is the count the runner should report.
    for (; steps < limit && !model.uniform(); ++steps)
        model.step();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, summaryOf(model.summary(seed, steps)));
    EXPECT_EQ(readBytes(folder.file("final.spn")), model.fileText(folder));
}

// Each generator and site choice is run both with certain persuasion and with 0.6, where every
// step also makes a persuasion draw.
template <typename Sites, typename Generator>
void expectRunMatchesTheModel(const std::vector<std::string>& choice)
{
    for (const float probBelief : {1.0f, 0.6f})
        expectRunMatchesTheModel<Sites, Generator>(choice, probBelief);
}

TEST(BatchRun, MatchesTheModelForEveryGeneratorAndSiteChoice)
{
    {
        SCOPED_TRACE("the defaults: pcg64, original sites");
        // No --generator or --sites: the runner's defaults must step as pcg64 with the original
        // site choice.
        expectRunMatchesTheModel<OriginalSites, Pcg64Generator>({});
    }
    {
        SCOPED_TRACE("original generator, original sites");
        expectRunMatchesTheModel<OriginalSites, OriginalGenerator>({"--generator", "original", "--sites", "original"});
    }
    {
        SCOPED_TRACE("original generator, uniform sites");
        expectRunMatchesTheModel<UniformSites, OriginalGenerator>({"--generator", "original", "--sites", "uniform"});
    }
    {
        SCOPED_TRACE("pcg64, original sites");
        expectRunMatchesTheModel<OriginalSites, Pcg64Generator>({"--generator", "pcg64"});
    }
    {
        SCOPED_TRACE("pcg64, uniform sites");
        expectRunMatchesTheModel<UniformSites, Pcg64Generator>({"--generator", "pcg64", "--sites", "uniform"});
    }
}

// --boundary periodic against the model stepped one step at a time on a
// torus: whole runs (the engine), runs in chunks short beside the lattice
// between the pictures of a time-lapse (the observables then followed
// change by change round the wrap), edge sizes,
// generators, site choices and the persuasion draw. The last line of the
// CSV has the share of ones, the active bonds and the clusters of a count
// on the model's final lattice, whose bonds wrap.
TEST(BatchRun, PeriodicEdgesMatchTheModelSteppedOnATorus)
{
    struct Case {
        std::uint32_t width, height;
        std::uint32_t seed;
        std::string generator, sites;
        float probBelief;
        std::uint64_t steps;  // 0: until consensus
        std::uint64_t pngEvery;  // 0: no time-lapse
    };
    const Case cases[] = {
        {1, 1, 8, "original", "original", 1.0f, 100, 0},
        {1, 9, 77, "original", "original", 1.0f, 0, 0},
        {9, 1, 5, "pcg64", "uniform", 1.0f, 0, 0},
        {2, 2, 3, "pcg64", "original", 0.6f, 0, 0},
        {2, 7, 4, "original", "uniform", 1.0f, 0, 0},
        {30, 17, 9, "original", "original", 1.0f, 0, 0},
        {30, 17, 9, "pcg64", "uniform", 0.6f, 0, 0},
        {300, 200, 3, "original", "original", 1.0f, 20000, 0},
        // Chunks of 1000 steps on 60 000 cells, and of 30 on 1200, are
        // short enough for the engine to follow every change.
        {300, 200, 3, "pcg64", "uniform", 0.6f, 20000, 1000},
        {4, 300, 6, "original", "original", 1.0f, 20000, 30},
        {300, 4, 6, "pcg64", "original", 1.0f, 20000, 30},
    };
    bool differsFromOpen = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", seed " + std::to_string(c.seed) +
                     ", " + c.generator + ", " + c.sites + " sites, P " + std::to_string(c.probBelief) +
                     ", pictures every " + std::to_string(c.pngEvery));
        TempFolder folder;
        std::vector<std::string> args{"--width",     std::to_string(c.width), "--height",  std::to_string(c.height),
                                      "--seed",      std::to_string(c.seed),  "--belief",  std::to_string(c.probBelief),
                                      "--generator", c.generator,             "--sites",   c.sites,
                                      "--boundary",  "periodic",              "--output",  folder.file("final.spn"),
                                      "--csv",       folder.file("run.csv")};
        // A case with 0 steps runs until consensus, capped at 3000000 steps.
        const std::uint64_t limit = c.steps ? c.steps : 3000000;
        if (c.steps)
            args.insert(args.end(), {"--steps", std::to_string(c.steps)});
        else
            args.insert(args.end(), {"--until-consensus", "--max-steps", std::to_string(limit)});
        if (c.pngEvery)
            args.insert(args.end(), {"--png-dir", folder.file("frames"), "--png-every", std::to_string(c.pngEvery)});
        // A CSV line with each picture, or only at the end of a whole run.
        args.insert(args.end(), {"--every", std::to_string(c.pngEvery ? c.pngEvery : limit)});
        const CommandResult result = runCommand(args);

        const auto modelRun = [&](auto model, Boundary boundary) {
            model.probBelief = c.probBelief;
            model.boundary = boundary;
            std::uint64_t steps = 0;
            // With a fixed step count the model runs all of it even after consensus; otherwise it
            // stops at the first uniform lattice.
            for (; steps < limit && (c.steps || !model.uniform()); ++steps)
                model.step();
            // A fresh count knows nothing of the cells' history: its
            // persistence and autocorrelation are left out.
            const LatticeObservables observed(model.lattice.cells, c.width, c.height, boundary);
            // The counted columns lose their last two, cut at the last comma twice. Example:
            // "20000,0.5,120,7,30,p,a" becomes "20000,0.5,120,7,30".
            std::string counted = std::to_string(steps) + "," + observableColumns(observedValues(observed));
            for (int column = 0; column < 2; ++column)
                counted.erase(counted.rfind(','));
            // The trailing comma makes the prefix test end at the clusters column, so "…,30"
            // cannot match a line with "…,305".
            return std::make_tuple(model.summary(c.seed, steps), model.fileText(folder), counted + ",");
        };
        // Builds the model type that the generator and sites strings name, with share 0.5 since
        // the arguments give no --p1.
        const auto expected = [&](Boundary boundary) {
            if (c.generator == "original")
                return c.sites == "original"
                           ? modelRun(ModelRunWith<OriginalSites>(c.width, c.height, 0.5f, c.seed), boundary)
                           : modelRun(ModelRunWith<UniformSites>(c.width, c.height, 0.5f, c.seed), boundary);
            using OriginalPcg64 = ModelRunWith<OriginalSites, Pcg64Generator>;
            using UniformPcg64 = ModelRunWith<UniformSites, Pcg64Generator>;
            return c.sites == "original" ? modelRun(OriginalPcg64(c.width, c.height, 0.5f, c.seed), boundary)
                                         : modelRun(UniformPcg64(c.width, c.height, 0.5f, c.seed), boundary);
        };
        const auto torus = expected(Boundary::Periodic);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, summaryOf(std::get<0>(torus)));
        EXPECT_EQ(readBytes(folder.file("final.spn")), std::get<1>(torus));
        const std::vector<std::string> csv = linesOf(readBytes(folder.file("run.csv")));
        ASSERT_FALSE(csv.empty());
        // rfind at position 0 is a starts-with test: the runner's last CSV line must begin with
        // the columns counted on the model's lattice.
        EXPECT_EQ(csv.back().rfind(std::get<2>(torus), 0), 0u) << csv.back() << " against " << std::get<2>(torus);
        // The open-edge model is run as well. If every case ended the same on open edges, these
        // checks could not tell the torus from open edges.
        differsFromOpen = differsFromOpen || expected(Boundary::Open) != torus;
    }
    EXPECT_TRUE(differsFromOpen) << "some case should end otherwise on open edges";
}

TEST(BatchRun, StartsFromAFileAsTheOpenCommandReadsIt)
{
    TempFolder folder;
    // A file of the start size: three ones at the left of the top row.
    OwnedLattice topLeft(20, 20);
    std::string topLeftText = "W = 20, H = 20\r\n";
    // Rows are written from j = 19 down to 0, so the top row with its three ones comes first. Each
    // value is followed by a space, and each row ends in "\r\n".
    for (std::uint32_t j = 20; j-- > 0;) {
        for (std::uint32_t i = 0; i < 20; ++i) {
            topLeft.cells[i][j] = j == 19 && i < 3;
            topLeftText += topLeft.cells[i][j] ? "1 " : "0 ";
        }
        topLeftText += "\r\n";
    }
    // A file of another size replaces the start lattice.
    ModelRun other(6, 4, 0.5f, 5);

    struct Case {
        std::string text;
        const OwnedLattice& expected;
    };
    const Case cases[] = {
        {topLeftText, topLeft},
        {other.fileText(folder), other.lattice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeBytes(folder.file("start.spn"), c.text);
        const CommandResult result = runCommand({"--input", folder.file("start.spn"), "--seed", "12", "--generator",
                                                 "original", "--steps", "4000", "--output", folder.file("final.spn")});

        // The model gets its own copy of the expected cells and no fill, so its first draws from
        // seed 12 go to steps, as the runner's must after reading a file.
        OwnedLattice start(c.expected.width, c.expected.height);
        std::copy_n(c.expected.cells[0], c.expected.cellCount(), start.cells[0]);
        ModelRun model(std::move(start), 12);
        for (int k = 0; k < 4000; ++k)
            model.step();
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // Only the first 20 characters of the file text are shown on failure.
        EXPECT_EQ(result.out, summaryOf(model.summary(12, 4000))) << c.text.substr(0, 20);
        EXPECT_EQ(readBytes(folder.file("final.spn")), model.fileText(folder)) << c.text.substr(0, 20);
    }
}

TEST(BatchRun, UntilConsensusStopsAfterTheFirstUniformStep)
{
    struct Case {
        std::uint32_t width, height;
        float probOne;
        std::uint32_t seed;
    };
    // Consensus after a few thousand steps, after several chunks of the
    // runner (about 430 000 and 420 000 steps), and from the start.
    const Case cases[] = {{6, 6, 0.5f, 4}, {1, 150, 0.5f, 1}, {150, 1, 0.5f, 2}, {5, 5, 0.0f, 1}, {1, 1, 0.5f, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", seed " + std::to_string(c.seed));
        ModelRun model(c.width, c.height, c.probOne, c.seed);
        std::uint64_t first = 0;
        // first is the number of steps to the first uniform lattice.
        for (; !model.uniform(); ++first)
            model.step();
        const std::vector<std::string> start{"--width", std::to_string(c.width), "--height", std::to_string(c.height),
                                             "--p1",    std::to_string(c.probOne), "--seed", std::to_string(c.seed),
                                             "--generator", "original", "--until-consensus"};

        std::vector<std::string> args = start;
        // A limit 1000 steps past first means the run must end at consensus, not at the limit.
        args.insert(args.end(), {"--max-steps", std::to_string(first + 1000)});
        EXPECT_EQ(runCommand(args).out, summaryOf(model.summary(c.seed, first))) << c.width << " x " << c.height;

        // When consensus holds from the start there is no shorter run to try.
        if (first > 0) {
            // One step short of it the run ends at the limit with no consensus.
            ModelRun shortRun(c.width, c.height, c.probOne, c.seed);
            for (std::uint64_t k = 0; k + 1 < first; ++k)
                shortRun.step();
            args = start;
            // A limit of first - 1 stops the run one step before consensus, so its summary must
            // show "none" at that count.
            args.insert(args.end(), {"--max-steps", std::to_string(first - 1)});
            EXPECT_EQ(runCommand(args).out, summaryOf(shortRun.summary(c.seed, first - 1)))
                << c.width << " x " << c.height;
        }
    }
}

TEST(BatchRun, CsvHasAHeaderAndTheShareOfOnesAndTheObservablesEveryKStepsAndAtTheEnd)
{
    struct Case {
        std::vector<std::string> run;
        std::uint64_t every;
        std::vector<std::uint64_t> sampledSteps;
    };
    // The expected steps show the rule: step 0, every multiple of --every below the end, and the
    // last step once even when it is a multiple (12 with 4 gives 0, 4, 8, 12). With --steps 0
    // there is only step 0.
    const Case cases[] = {
        {{"--steps", "10"}, 4, {0, 4, 8, 10}},
        {{"--steps", "12"}, 4, {0, 4, 8, 12}},
        {{"--steps", "0"}, 5, {0}},
        {{"--steps", "3"}, 1, {0, 1, 2, 3}},
        // Seed 4 reaches consensus on 6 x 6 after a few thousand steps: the
        // last line is that step.
        {{"--until-consensus", "--max-steps", "1000000"}, 1000, {}},
        // A line every step: the steps are taken one at a time, the count
        // of ones kept step by step, to the step of the consensus.
        {{"--until-consensus", "--max-steps", "1000000"}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run[0] + " " + c.run.back() + ", every " + std::to_string(c.every));
        TempFolder folder;
        std::vector<std::string> args{"--width", "6", "--height", "6", "--seed", "4", "--generator", "original",
                                      "--csv", folder.file("run.csv"), "--every", std::to_string(c.every)};
        args.insert(args.end(), c.run.begin(), c.run.end());
        const CommandResult result = runCommand(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::istringstream csvText(readBytes(folder.file("run.csv")));
        std::string header;
        std::getline(csvText, header);
        EXPECT_EQ(header, "step,ones_fraction,active_bonds,clusters,largest_cluster,persistence,autocorrelation");
        // The first two columns as they always were; the observables beside
        // them have tests of their own.
        std::vector<std::pair<std::uint64_t, double>> samples;
        std::uint64_t step = 0;
        char comma = 0;
        double share = 0;
        std::string rest;
        // Reads a step, its comma and the share, then the rest of the line. A line that does not
        // parse this way ends the loop before the end of the text, which the eof check below
        // catches.
        while (csvText >> step >> comma >> share && std::getline(csvText, rest)) {
            samples.emplace_back(step, share);
            // Five commas in the rest mean five columns after the share.
            EXPECT_EQ(std::count(rest.begin(), rest.end(), ','), 5) << rest;
        }
        EXPECT_TRUE(csvText.eof()) << "a line that is not step,share,...";

        ModelRun model(6, 6, 0.5f, 4);
        std::vector<std::uint64_t> steps = c.sampledSteps;
        // For runs until consensus, the steps come from the model's consensus step. If consensus
        // came at 2500 with --every 1000, they would be 0, 1000, 2000, 2500.
        if (steps.empty()) {
            std::uint64_t first = 0;
            for (ModelRun probe(6, 6, 0.5f, 4); !probe.uniform(); ++first)
                probe.step();
            for (std::uint64_t sampled = 0; sampled < first; sampled += c.every)
                steps.push_back(sampled);
            steps.push_back(first);
        }
        std::vector<std::pair<std::uint64_t, double>> expected;
        std::uint64_t taken = 0;
        // The model is stepped forward to each sampled step in turn, and the share is its ones
        // over the 36 cells of a 6 x 6 lattice.
        for (std::uint64_t sampled : steps) {
            for (; taken < sampled; ++taken)
                model.step();
            expected.emplace_back(sampled, double(model.ones()) / 36.0);
        }
        EXPECT_EQ(samples, expected) << c.run[0];
    }
}

// A CSV line every step has the steps taken one at a time and the ones
// counted as they change: the run itself must be the same as without it.
TEST(BatchRun, ACsvLineEveryStepLeavesTheRunAsItIs)
{
    const std::vector<std::string> choices[] = {
        {"--generator", "original"},
        {"--generator", "original", "--sites", "uniform"},
        {"--generator", "pcg64", "--belief", "0.6"},
        {"--generator", "pcg64", "--sites", "uniform"},
    };
    for (const std::vector<std::string>& choice : choices) {
        SCOPED_TRACE(choice[1] + " " + choice.back());
        TempFolder folder;
        std::vector<std::string> run{"--width", "30", "--height", "17", "--p1", "0.45", "--seed", "9",
                                     "--until-consensus", "--max-steps", "3000000"};
        run.insert(run.end(), choice.begin(), choice.end());
        std::vector<std::string> plain = run;
        plain.insert(plain.end(), {"--output", folder.file("plain.spn")});
        std::vector<std::string> sampled = run;
        sampled.insert(sampled.end(),
                       {"--output", folder.file("sampled.spn"), "--csv", folder.file("run.csv"), "--every", "1"});
        // The same run twice, without and with a CSV line every step; the summary and final
        // lattice must not differ.
        const CommandResult expected = runCommand(plain);
        const CommandResult result = runCommand(sampled);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, expected.out);
        EXPECT_EQ(readBytes(folder.file("sampled.spn")), readBytes(folder.file("plain.spn")));
        const std::vector<std::string> lines = linesOf(readBytes(folder.file("run.csv")));
        const std::vector<std::string> summary = linesOf(expected.out);
        ASSERT_EQ(summary.size(), 2u);
        // The text after the summary's first comma begins with the step count, which stoull reads
        // up to the next comma. Example: "9,4321,0,0" gives 4321.
        const std::string steps = summary[1].substr(summary[1].find(',') + 1);
        // One line for step 0, one for each step, and the header: a run of 4321 steps has 4323
        // lines.
        EXPECT_EQ(lines.size(), std::stoull(steps) + 2) << "a line a step, and the header";
        // The last line is the consensus: its share of ones is 0 or 1.
        const std::string last = lines.back();
        // The two characters after the first comma must be "0," or "1,", so the share at consensus
        // is written as a bare 0 or 1.
        const std::string ones = last.substr(last.find(',') + 1, 2);
        EXPECT_TRUE(ones == "0," || ones == "1,") << last;
    }
}

TEST(BatchRun, ReplicasMatchSingleRunsFromTheirSeedsWhateverTheThreads)
{
    TempFolder folder;
    // An 8 x 3 start in the lattice file's format, rows ending in "\r\n".
    writeBytes(folder.file("start.spn"), "W = 8, H = 3\r\n1 1 0 0 1 0 1 1\r\n0 0 0 1 1 1 0 1\r\n1 0 1 0 0 1 1 0\r\n");
    const std::vector<std::string> starts[] = {
        {"--width", "12", "--height", "9", "--p1", "0.45", "--until-consensus", "--max-steps", "20000"},
        {"--input", folder.file("start.spn"), "--steps", "150"},
    };
    const std::vector<std::string> choices[] = {
        {"--generator", "original"},
        {"--generator", "original", "--sites", "uniform"},
        {},
        {"--sites", "uniform"},
    };
    for (const std::vector<std::string>& choice : choices) {
        for (std::vector<std::string> start : starts) {
            start.insert(start.end(), choice.begin(), choice.end());
            std::string trace = "randomness:";
            for (const std::string& arg : choice)
                trace += " " + arg;
            SCOPED_TRACE(trace);
            SCOPED_TRACE(start[0]);
            // Seeds 4294967294, 4294967295, 0, 1, 2, 3: the start state wraps.
            const std::uint32_t firstSeed = 4294967294u;
            std::string expected = "seed,steps,ones,consensus\n";
            // The expected output is built from six single runs, one line each, under one header,
            // in seed order.
            for (std::uint32_t k = 0; k < 6; ++k) {
                std::vector<std::string> single = start;
                single.insert(single.end(), {"--seed", std::to_string(firstSeed + k)});
                const std::vector<std::string> lines = linesOf(runCommand(single).out);
                ASSERT_EQ(lines.size(), 2u);
                expected += lines[1] + "\n";
            }
            // The replicas must give the same lines in seed order on 1, 2 or 5 threads, including
            // 5, which does not divide the six replicas evenly.
            for (const char* threads : {"1", "2", "5"}) {
                SCOPED_TRACE(std::string(threads) + " threads");
                std::vector<std::string> args = start;
                args.insert(args.end(),
                            {"--seed", std::to_string(firstSeed), "--replicas", "6", "--threads", threads});
                const CommandResult result = runCommand(args);
                EXPECT_EQ(result.exitCode, 0) << result.err;
                EXPECT_EQ(result.out, expected) << start[0] << " on " << threads << " threads";
            }
        }
    }
}

// The original generator's consecutive seeds give correlated runs: said in
// one line whenever more than one run is made with it, and only then.
TEST(BatchRun, ManyRunsOfTheOriginalGeneratorAreToldOfTheirCorrelatedSeeds)
{
    TempFolder folder;
    struct Case {
        std::vector<std::string> args;
        bool noted;
    };
    const std::string out = folder.file("out");
    // Only the cases that make more than one run with the original generator expect the note:
    // three replicas, or a sweep of one size with two replicas.
    const Case cases[] = {
        {{"--steps", "10", "--replicas", "3", "--generator", "original"}, true},
        {{"sweep", "--sizes", "4", "--p1", "0.5", "--replicas", "2", "--max-steps", "1e5", "--out", out,
          "--generator", "original"},
         true},
        {{"--steps", "10", "--generator", "original"}, false},
        {{"sweep", "--sizes", "4", "--p1", "0.5", "--replicas", "1", "--max-steps", "1e5", "--out", out,
          "--generator", "original"},
         false},
        {{"--steps", "10", "--replicas", "3"}, false},
        {{"sweep", "--sizes", "4", "--p1", "0.5", "--replicas", "2", "--max-steps", "1e5", "--out", out}, false},
        {{"--steps", "10", "--replicas", "3", "--generator", "pcg64"}, false},
    };
    const std::string note = "vellomar-batch: note: the original generator's consecutive seeds give correlated runs";
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += arg + " ";
        SCOPED_TRACE(shown);
        const CommandResult result = runCommand(c.args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::size_t notes = 0;
        for (const std::string& line : linesOf(result.err))
            notes += line.rfind(note, 0) == 0;
        EXPECT_EQ(notes, c.noted ? 1u : 0u) << result.err;
    }
}

TEST(BatchRun, WritesThroughLinksAndLeavesThemLinks)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.file("data"));
    for (const char* name : {"final.spn", "run.csv"})
        std::filesystem::create_symlink(folder.file(std::string("data/") + name), folder.file(name));
    const CommandResult result =
        runCommand({"--steps", "100", "--output", folder.file("final.spn"), "--csv", folder.file("run.csv")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : {"final.spn", "run.csv"}) {
        // After the run both names are still links, and the files they point to hold the output,
        // so the runner wrote through the links instead of replacing them.
        EXPECT_TRUE(std::filesystem::is_symlink(folder.file(name))) << name;
        EXPECT_NE(readBytes(folder.file(std::string("data/") + name)), "") << name;
    }
}

TEST(BatchRun, RefusesBadInputWithOneLineAndWritesNothing)
{
    TempFolder folder;
    const std::string csv = folder.file("run.csv");
    const std::string output = folder.file("final.spn");
    const std::string file = folder.file("start.spn");
    const std::vector<std::string> writes{"--output", output, "--csv", csv};
    // Names that lead to one file: a link to the lattice file not made yet,
    // and a hard link to a file that exists.
    std::filesystem::create_symlink(output, folder.file("alias.csv"));
    writeBytes(folder.file("kept.spn"), "kept");
    // hard.csv and kept.spn are two names of one existing file.
    std::filesystem::create_hard_link(folder.file("kept.spn"), folder.file("hard.csv"));
    const std::string outOfBounds =
        file + ": the lattice size in its header is outside the bounds (1 to 131077 a side, at most 4294967296 cells)";
    const std::string frames = folder.file("frames");
    // A link to the picture the time-lapse would write at step 50.
    std::filesystem::create_symlink(frames + "/step_050.png", folder.file("link-to-frame.png"));
    const std::string notAHeader = file + ": line 1 is not a lattice header \"W = <width>, H = <height>\"";
    struct Case {
        std::vector<std::string> args;
        std::string fileText;  // written to start.spn first when not empty
        bool withOutputs;
        std::string message;   // how the line after "vellomar-batch: " begins
    };
    // Cases with withOutputs get --output and --csv added, so the refusal must come before any
    // file is made. The others leave them out where adding them would change the answer, as with
    // --every 2, which --csv would make valid.
    const Case cases[] = {
        {{}, "", true, "say how long to run: --steps N, or --until-consensus --max-steps N"},
        {{"--steps", "5", "--p1", "abc"}, "", true, "Could not convert: --p1 = abc"},
        {{"--steps", "5", "--p1", "0,5"}, "", true, "Could not convert: --p1 = 0,5"},
        {{"--steps", "5", "--p1", "nan"}, "", true, "--p1 nan is not a probability between 0 and 1"},
        {{"--steps", "5", "--p1", "inf"}, "", true, "--p1 inf is not a probability between 0 and 1"},
        {{"--steps", "5", "--p1", "1.5"}, "", true, "--p1 1.5 is not a probability between 0 and 1"},
        {{"--steps", "5", "--p1", "-0.2"}, "", true, "--p1 -0.2 is not a probability between 0 and 1"},
        {{"--steps", "5", "--belief", "1.5"}, "", true, "--belief must be a probability from 0 to 1"},
        {{"--steps", "5", "--belief", "-0.1"}, "", true, "--belief must be a probability from 0 to 1"},
        {{"--steps", "5", "--belief", "nan"}, "", true, "--belief must be a probability from 0 to 1"},
        {{"--steps", "5", "--belief", "abc"}, "", true, "Could not convert: --belief = abc"},
        {{"--steps", "5", "--width", "0"}, "", true, "--width: Value 0 not in range 1 to 131077"},
        {{"--steps", "5", "--height", "131078"}, "", true, "--height: Value 131078 not in range 1 to 131077"},
        {{"--steps", "5", "--width", "65536", "--height", "65537"}, "", true,
         "a lattice of 65536 x 65537 cells is larger than 4294967296 cells"},
        // Above the byte lattice's limit the lattice lives as bits alone.
        {{"--steps", "5", "--width", "4097", "--height", "4096", "--output", output, "--csv", csv}, "", false,
         "--csv needs the lattice at one byte a cell, at most 16777216 cells; 4097 x 4096 is more"},
        {{"--steps", "5", "--width", "5000", "--height", "5000", "--csv", csv}, "", false,
         "--csv needs the lattice at one byte a cell, at most 16777216 cells; 5000 x 5000 is more"},
        {{"--steps", "5", "--width", "5000", "--height", "5000", "--png-dir", frames, "--png-every", "2"}, "", false,
         "--png-dir needs the lattice at one byte a cell, at most 16777216 cells; 5000 x 5000 is more"},
        {{"--steps", "5", "--width", "5000", "--height", "5000", "--checkpoint", folder.file("run.ckpt")}, "", false,
         "--checkpoint needs the lattice at one byte a cell, at most 16777216 cells; 5000 x 5000 is more"},
        {{"--steps", "5", "--width", "65536", "--height", "65536", "--png", folder.file("final.png")}, "", false,
         "a picture of 65536 x 65536 cells at --png-scale 1 is too large (at most 1000000 pixels a side, 268435456 "
         "in all)"},
        {{"--steps", "5", "--png", folder.file("final.png"), "--png-scale", "1/1"}, "", false,
         "--png-scale: 1/1 is not a whole number from 1 to 1000 or 1/K with K from 2 to 1000"},
        {{"--steps", "-1"}, "", true, "--steps: -1 is not a whole number of steps"},
        {{"--steps", "1.5"}, "", true, "--steps: 1.5 is not a whole number of steps"},
        {{"--steps", "1.5e3"}, "", true,
         "--steps: 1.5e3 is not a whole number of steps (write digits, or digits with a whole exponent such as 5e7)"},
        {{"--until-consensus", "--max-steps", "5e"}, "", true, "--max-steps: 5e is not a whole number of steps"},
        {{"--steps", "5", "--every", "0"}, "", true, "--every: Value 0 not in range 1 to 9223372036854775807"},
        {{"--steps", "5", "--every", "2"}, "", false, "--every requires --csv"},
        {{"--until-consensus"}, "", true, "--until-consensus requires --max-steps"},
        // CLI11 names either of the two options that --steps excludes.
        {{"--steps", "5", "--until-consensus", "--max-steps", "9"}, "", true, "--steps excludes --"},
        {{"--steps", "5", "--max-steps", "9"}, "", true, "--steps excludes --max-steps"},
        {{"--steps", "5", "--replicas", "0"}, "", true, "--replicas: Value 0 not in range 1 to 1000000"},
        {{"--steps", "5", "--replicas", "2"}, "", true,
         "--output, --csv and the pictures describe a single run; leave them out with --replicas"},
        {{"--steps", "5", "--replicas", "2", "--png", folder.file("final.png")}, "", false,
         "--output, --csv and the pictures describe a single run; leave them out with --replicas"},
        {{"--steps", "5", "--png-every", "10"}, "", true, "--png-every requires --png-dir"},
        {{"--steps", "5", "--plot", folder.file("share.png")}, "", false, "--plot requires --csv"},
        {{"--steps", "5", "--width", "5000", "--png", folder.file("final.png"), "--png-scale", "300"}, "", true,
         "a picture of 5000 x 20 cells at --png-scale 300 is too large (at most 1000000 pixels a side, 268435456 in "
         "all)"},
        {{"--steps", "5", "--threads", "0"}, "", false, "--threads: Value 0 not in range 1 to 1024"},
        {{"--steps", "5", "--seed", "-1"}, "", true, "Could not convert: --seed = -1"},
        {{"--steps", "5", "--bogus"}, "", true, "The following argument was not expected: --bogus\n"},
        {{"--steps", "5", "--widht", "30"}, "", true,
         "The following arguments were not expected: 30 --widht (did you mean --width?)\n"},
        {{"--steps", "5", "--generator", "pcg32"}, "", true, "--generator: pcg32 not in {original,pcg64}\n"},
        {{"--steps", "5", "--generator", ""}, "", true, "--generator:  not in {original,pcg64}\n"},
        {{"--steps", "5", "--sites", "Uniform"}, "", true, "--sites: Uniform not in {original,uniform}\n"},
        {{"--steps", "5", "--sites", "original,uniform"}, "", true,
         "--sites: original,uniform not in {original,uniform}\n"},
        {{"--steps", "5", "--boundary", "torus"}, "", true, "--boundary: torus not in {open,periodic}\n"},
        {{"--steps", "5", "--boundary", "open,periodic"}, "", true,
         "--boundary: open,periodic not in {open,periodic}\n"},
        {{"--steps", "5", "stray"}, "", true, "The following argument was not expected: stray"},
        {{"--steps", "5", "--input", folder.file("missing.spn")}, "", true, "cannot open " + folder.file("missing.spn")},
        {{"--steps", "5", "--input", folder.path().string()}, "", true, "cannot open " + folder.path().string()},
        // It opens, but reading its start fails (an I/O error).
        {{"--steps", "5", "--input", "/proc/self/mem"}, "", true, "cannot read /proc/self/mem"},
        {{"--steps", "5", "--input", file, "--p1", "0.3"}, "W = 3, H = 3\r\n", true, "--input excludes --p1"},
        {{"--steps", "5", "--input", file}, "W = 0, H = 5\r\n", true, outOfBounds},
        {{"--steps", "5", "--input", file}, "W = -3, H = 5\r\n", true, outOfBounds + ": a side of -3 is below 1"},
        {{"--steps", "5", "--input", file}, "W = 4294967296, H = 5\r\n", true,
         outOfBounds + ": a side of 4294967296 is above 131077"},
        {{"--steps", "5", "--input", file}, "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", true, notAHeader},
        {{"--steps", "5", "--input", file}, "hello\n", true, notAHeader},
        {{"--steps", "5", "--input", "/dev/null"}, "", true,
         "/dev/null: line 1 is not a lattice header \"W = <width>, H = <height>\""},
        {{"--steps", "5", "--input", file}, "W = 20, H = 20\r\n1 1 1\r\n", true,
         file + ": holds 3 values; a 20 x 20 lattice needs 400"},
        {{"--steps", "5", "--input", file}, "W = 2, H = 2\r\n1 0 \r\n2 1 \r\n", true,
         file + ": line 3, value 3: \"2\" is not 0 or 1"},
        {{"--steps", "5", "--input", file}, "W = 131078, H = 1\r\n", true, outOfBounds},
        {{"--steps", "5", "--input", file}, "W = 65536, H = 65537\r\n", true,
         outOfBounds + ": 65536 x 65537 is 4295032832 cells, more than 4294967296"},
        // Past the byte lattice's cells the file is read into bits, as strictly.
        {{"--steps", "5", "--input", file}, "W = 5000, H = 5000\r\n1 0 1\r\n", true,
         file + ": holds 3 values; a 5000 x 5000 lattice needs 25000000"},
        {{"--steps", "5", "--input", file}, "W = 5000, H = 5000\r\n1 x\r\n", true,
         file + ": line 2, value 2: \"x\" is not 0 or 1"},
        {{"--steps", "5", "--output", folder.file("no/such/folder.spn")}, "", false,
         "cannot write " + folder.file("no/such/folder.spn")},
        {{"--steps", "5", "--csv", folder.path().string()}, "", false, "cannot write " + folder.path().string()},
        // Two outputs on one file: one would overwrite the other.
        {{"--steps", "5", "--csv", csv, "--output", csv}, "", false, "--csv and --output name the same file " + csv},
        {{"--steps", "5", "--csv", folder.file("alias.csv"), "--output", output}, "", false,
         "--csv and --output name the same file " + output},
        {{"--steps", "5", "--csv", csv, "--output", folder.file("./run.csv")}, "", false,
         "--csv and --output name the same file " + folder.file("./run.csv")},
        {{"--steps", "5", "--csv", folder.file("hard.csv"), "--output", folder.file("kept.spn")}, "", false,
         "--csv and --output name the same file " + folder.file("kept.spn")},
        {{"--steps", "5", "--csv", csv, "--png", csv}, "", false, "--csv and --png name the same file " + csv},
        {{"--steps", "5", "--csv", folder.file("plot.gp"), "--plot", folder.file("plot.png")}, "", false,
         "--csv and the script of --plot name the same file " + folder.file("plot.gp")},
        // An output among the pictures of the time-lapse: at a multiple of
        // --png-every, at the last step, or at any step until a consensus.
        {{"--steps", "10", "--png-dir", frames, "--png-every", "5", "--csv", frames + "/step_05.png"}, "", false,
         "--csv and the time-lapse pictures of --png-dir name the same file " + frames + "/step_05.png"},
        {{"--steps", "12", "--png-dir", frames, "--png-every", "5", "--output", frames + "/./step_12.png"}, "", false,
         "--output and the time-lapse pictures of --png-dir name the same file " + frames + "/./step_12.png"},
        {{"--until-consensus", "--max-steps", "100", "--png-dir", frames, "--png-every", "7", "--png",
          folder.file("link-to-frame.png")},
         "", false,
         "--png and the time-lapse pictures of --png-dir name the same file " + folder.file("link-to-frame.png")},
        // The time-lapse's folder, made before the other outputs are tried, goes again.
        {{"--steps", "5", "--png-dir", folder.file("lapse/deep"), "--png-every", "1", "--output",
          folder.file("no/such/x.spn")},
         "", false, "cannot write " + folder.file("no/such/x.spn")},
        // Control characters in names are shown escaped, so the message stays one line.
        {{"--steps", "5", "--output", folder.file("no\nsuch/x.spn")}, "", false,
         "cannot write " + folder.file("no\\nsuch/x.spn")},
        {{"--steps", "5", "--input", folder.file("tab\tesc\x1b.spn")}, "", true,
         "cannot open " + folder.file("tab\\tesc\\x1B.spn")},
        {{"--steps", "5", "line\r\nbreak"}, "", true, "The following argument was not expected: line\\r\\nbreak"},
    };
    for (const Case& c : cases) {
        // The start file is removed before every case so an earlier case's text cannot linger, and
        // written again only when the case gives one.
        std::filesystem::remove(file);
        if (!c.fileText.empty())
            writeBytes(file, c.fileText);
        const std::string before = folder.listing();
        std::vector<std::string> args = c.args;
        if (c.withOutputs)
            args.insert(args.end(), writes.begin(), writes.end());
        std::string command;
        for (const std::string& arg : args)
            command += arg + " ";
        SCOPED_TRACE(command);

        const CommandResult result = runCommand(args);
        // Refused input ends with exit code 2 and prints nothing to standard output.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("vellomar-batch: " + c.message, 0), 0u) << result.err;
        // The error is exactly one line, ending in its newline; control characters in names and
        // arguments are escaped to keep it so.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.err.back(), '\n');
        // The folder's listing must be the same as before the run: nothing made, changed in name
        // or removed.
        EXPECT_EQ(folder.listing(), before);
    }
}

TEST(BatchRun, ResultsThatCannotBeWrittenFailWithOneLineAndLeaveNoFile)
{
    TempFolder folder;
    // Writing to /dev/full fails for lack of space, so the lattice output cannot be written.
    const CommandResult result =
        runCommand({"--steps", "5", "--output", "/dev/full", "--csv", folder.file("run.csv")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // Not even the CSV, whose target could be written, is left in the folder.
    EXPECT_EQ(folder.listing(), "");
}

TEST(BatchRun, AnOutputThatFailsLeavesEveryTargetAsItWas)
{
    TempFolder folder;
    writeBytes(folder.file("old.spn"), "old");
    writeBytes(folder.file("old.csv"), "old");
    writeBytes(folder.file("old.png"), "old");
    // Each case pairs an existing target with an output that fails, in both orders of the
    // arguments, across the lattice file, the CSV and the picture.
    const std::vector<std::string> cases[] = {
        {"--output", folder.file("old.spn"), "--csv", "/dev/full"},
        {"--csv", folder.file("old.csv"), "--output", "/dev/full"},
        {"--output", folder.file("old.spn"), "--png", "/dev/full"},
        {"--png", folder.file("old.png"), "--csv", "/dev/full"},
    };
    for (const std::vector<std::string>& outputs : cases) {
        SCOPED_TRACE(outputs[0] + " " + outputs[2]);
        std::vector<std::string> args{"--steps", "5"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        const CommandResult result = runCommand(args);
        EXPECT_EQ(result.exitCode, 1);
        // The error names the output that failed, on one line.
        EXPECT_EQ(result.err, "vellomar-batch: cannot write /dev/full\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(readBytes(folder.file("old.spn")), "old");
        EXPECT_EQ(readBytes(folder.file("old.csv")), "old");
        EXPECT_EQ(readBytes(folder.file("old.png")), "old");
        // All three old files keep their contents, and no other file is left in the folder.
        EXPECT_EQ(folder.listing(), "old.csv;old.png;old.spn;");
    }
}

}  // namespace
