/*
 * Tests the sweep subcommand end to end. runs.csv, summary.csv and observables.csv are checked
 * against single runs of the same seeds and against statistics recomputed here, over sizes, values
 * of P(S = 1) and choices of belief, generator, site choice and edges, and they must not change
 * with the number of threads. Further tests cover refused options, files that clash with or remain
 * from an earlier sweep, interruption and killing mid-sweep, and how a missing or failing gnuplot
 * and pictures with nothing to show are reported. Runs go through runCommand, or BatchProcess when
 * they must be signalled, and PATH is changed around a run to hide or replace gnuplot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../temp_folder.h"
#include "batch/observation.h"
#include "batch/sweep.h"
#include "batch_process.h"

namespace {

// Searching for commas keeps a final empty field, so "a," gives "a" and "".
std::vector<std::string> fieldsOf(const std::string& row)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = row.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(row.substr(start, comma - start));
    fields.push_back(row.substr(start));
    return fields;
}

// A sweep's --belief, --generator, --sites and --boundary, each left out when empty.
struct SweepChoice {
    std::string belief;
    std::string generator;
    std::string sites;
    std::string boundary;
};

// Names the choice in the test's name, as its options would read.
void PrintTo(const SweepChoice& choice, std::ostream* out)
{
    *out << "belief=" << choice.belief << " generator=" << choice.generator << " sites=" << choice.sites
         << " boundary=" << choice.boundary;
}

// Only belief and generator are passed here, because the single runs compared with a sweep give
// --sites and --boundary one value at a time instead of the sweep's lists.
std::vector<std::string> choiceArgs(const SweepChoice& choice)
{
    std::vector<std::string> args;
    if (!choice.belief.empty())
        args.insert(args.end(), {"--belief", choice.belief});
    if (!choice.generator.empty())
        args.insert(args.end(), {"--generator", choice.generator});
    return args;
}

std::vector<std::string> sweepArgs(const TempFolder& folder, const std::string& threads, const SweepChoice& choice)
{
    // "8,6x5" is an 8 x 8 and a 6 x 5 lattice. "0.60" must come back as typed in the rows. At most
    // 40 steps leaves some runs unfinished, and the seeds start at 11.
    std::vector<std::string> args{"sweep", "--sizes", "8,6x5", "--p1", "0.3,0.60", "--replicas", "5", "--seed", "11",
                                  "--max-steps", "4e1", "--out", folder.file("out"), "--threads", threads};
    const std::vector<std::string> chosen = choiceArgs(choice);
    args.insert(args.end(), chosen.begin(), chosen.end());
    if (!choice.sites.empty())
        args.insert(args.end(), {"--sites", choice.sites});
    if (!choice.boundary.empty())
        args.insert(args.end(), {"--boundary", choice.boundary});
    return args;
}

// The fixture is run once for each SweepChoice in the instantiation below.
class SweepRows : public testing::TestWithParam<SweepChoice> {};

// The parts of a list given to a sweep, or the default when it is empty.
std::vector<std::string> listOrDefault(const std::string& list, const std::string& byDefault)
{
    // "original,uniform" gives two parts, and "" gives only the default.
    return fieldsOf(list.empty() ? byDefault : list);
}

// Without --belief the column says 1; with it, the value as typed. The
// columns after the consensus say the generator and the site choice, the
// last one the edges; each size runs every P(S = 1) with the first site
// choice listed, then with the next, all that with the first edges listed,
// then with the next. The single runs take the same options.
TEST_P(SweepRows, EqualSingleRunsOfTheirSeedsWhateverTheThreads)
{
    const SweepChoice& choice = GetParam();
    const std::string beliefColumn = choice.belief.empty() ? "1" : choice.belief;
    const std::string generatorColumn = choice.generator.empty() ? "pcg64" : choice.generator;
    const std::vector<std::string> siteColumns = listOrDefault(choice.sites, "original");
    const std::vector<std::string> boundaryColumns = listOrDefault(choice.boundary, "open");
    // Every pair of a site choice and edges is a point of its own: "original,uniform" with
    // "open,periodic" gives 4 pairs.
    const std::size_t choices = siteColumns.size() * boundaryColumns.size();
    TempFolder folder;
    const CommandResult oneThread = runCommand(sweepArgs(folder, "1", choice));
    ASSERT_EQ(oneThread.exitCode, 0) << oneThread.err;
    const std::string runs = readBytes(folder.file("out/runs.csv"));
    const std::string summary = readBytes(folder.file("out/summary.csv"));
    // The second sweep writes into the same folder, and both of its files must match the first
    // byte for byte.
    const CommandResult twoThreads = runCommand(sweepArgs(folder, "2", choice));
    ASSERT_EQ(twoThreads.exitCode, 0) << twoThreads.err;
    EXPECT_EQ(readBytes(folder.file("out/runs.csv")), runs);
    EXPECT_EQ(readBytes(folder.file("out/summary.csv")), summary);

    const std::vector<std::string> rows = linesOf(runs);
    // 2 sizes x 2 values of P x the choices x 5 replicas, plus the header: 81 lines when there are
    // 4 choices.
    ASSERT_EQ(rows.size(), 1u + 2 * 2 * choices * 5);
    EXPECT_EQ(rows[0], "width,height,p1,belief,seed,steps,ones,consensus,generator,sites,boundary");
    const std::vector<std::string> points = linesOf(summary);
    ASSERT_EQ(points.size(), 1u + 2 * 2 * choices);
    // Every summary row ends with the generator, sites, cycles and boundary columns, whichever
    // choices were given.
    EXPECT_EQ(points[0], std::string(kSummaryHeader) + ",generator,sites,cycles,boundary");
    std::size_t row = 1;
    bool someUnfinished = false;
    // The loops follow the sweep's order: size, then edges, then site choice, then P(S = 1), and
    // the seeds within a point.
    for (const char* size : {"8,8", "6,5"})
        for (const std::string& boundary : boundaryColumns)
            for (const std::string& sites : siteColumns)
                for (const char* p1 : {"0.3", "0.60"}) {
                    const std::string point = std::string(size) + "," + p1 + "," + beliefColumn;
                    const std::string choiceColumns = "," + generatorColumn + "," + sites;
                    // Five consecutive run rows share a point, so run row r belongs to summary row
                    // (r − 1) / 5 + 1: rows 1 to 5 to point 1, rows 6 to 10 to point 2.
                    const std::string& pointRow = points[(row - 1) / 5 + 1];
                    EXPECT_EQ(pointRow.substr(0, point.size() + 1), point + ",");
                    // The cycles count is 0 at every point of these short sweeps.
                    const std::string pointEnd = choiceColumns + ",0," + boundary;
                    EXPECT_EQ(pointRow.substr(pointRow.size() - pointEnd.size()), pointEnd);
                    // Every point uses the same seeds, 11 to 15.
                    for (int seed = 11; seed < 16; ++seed, ++row) {
                        const std::vector<std::string> fields = fieldsOf(rows[row]);
                        ASSERT_EQ(fields.size(), 11u) << rows[row];
                        EXPECT_EQ(fields[0] + "," + fields[1] + "," + fields[2] + "," + fields[3] + "," + fields[4],
                                  point + "," + std::to_string(seed));
                        EXPECT_EQ("," + fields[8] + "," + fields[9] + "," + fields[10], choiceColumns + "," + boundary);
                        // A single run of the same seed at the sweep's point, limited to the same
                        // 40 steps, must print the same seed, steps, ones and consensus.
                        std::vector<std::string> single{"--width",           fields[0],     "--height", fields[1],
                                                        "--p1",              fields[2],     "--seed",   fields[4],
                                                        "--sites",           sites,         "--boundary", boundary,
                                                        "--until-consensus", "--max-steps", "40"};
                        const std::vector<std::string> chosen = choiceArgs(choice);
                        single.insert(single.end(), chosen.begin(), chosen.end());
                        const CommandResult result = runCommand(single);
                        ASSERT_EQ(result.exitCode, 0) << result.err;
                        EXPECT_EQ(linesOf(result.out).at(1),
                                  fields[4] + "," + fields[5] + "," + fields[6] + "," + fields[7]);
                        // "none" marks a run stopped at its most steps without a consensus.
                        someUnfinished = someUnfinished || fields[7] == "none";
                    }
                }
    EXPECT_TRUE(someUnfinished) << "the most steps should leave some runs unfinished";
}

// The choices are the defaults; a belief typed as 0.50; two site choices with pcg64 named; the
// original generator with one site choice and periodic edges; and two site choices with both kinds
// of edges.
INSTANTIATE_TEST_SUITE_P(Sweep, SweepRows,
                         testing::Values(SweepChoice{"", "", "", ""}, SweepChoice{"0.50", "", "", ""},
                                         SweepChoice{"", "pcg64", "original,uniform", ""},
                                         SweepChoice{"0.50", "original", "uniform", "periodic"},
                                         SweepChoice{"", "original", "original,uniform", "open,periodic"}));

// Each observable's values at a step from the --csv of a single run.
using CsvSamples = std::map<std::uint64_t, std::vector<double>>;

// The header line is skipped, and each row is keyed by its step.
CsvSamples samplesOf(const std::string& csv)
{
    CsvSamples samples;
    const std::vector<std::string> lines = linesOf(csv);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::vector<std::string> fields = fieldsOf(lines[k]);
        // The fields after the step are the observables in column order; index 0 is the share of
        // ones.
        std::vector<double>& values = samples[std::stoull(fields[0])];
        for (std::size_t f = 1; f < fields.size(); ++f)
            values.push_back(std::stod(fields[f]));
    }
    return samples;
}

// The sweep's means and half-widths are those of the single runs of its
// seeds with --csv: each run's row at the step of the time, or its last row
// when it reached consensus before it; a run that stopped at its most steps
// before the time is left out. Times become steps rounded halves up, a step
// once. The file is the same whatever the threads.
TEST(Sweep, ObservablesAreTheMeansOfTheSingleRunsOfItsSeedsWhateverTheThreads)
{
    TempFolder folder;
    const std::vector<std::string> options{"--p1", "0.5", "--generator", "pcg64", "--belief", "0.8"};
    // Both thread counts write into the same folder, and the lambda returns the observables file
    // just written.
    const auto sweep = [&](const std::string& threads) {
        // The times are unsorted, and some of them round to the same step on one of the sizes.
        std::vector<std::string> args{"sweep", "--sizes", "12,9x7", "--replicas", "5", "--seed", "3", "--max-steps",
                                      "1500", "--sites", "original,uniform", "--boundary", "open,periodic", "--observe",
                                      "200,0,0.125,0.5,0.51,0.52,3,9.99,40",
                                      "--out", folder.file("out"), "--threads", threads};
        args.insert(args.end(), options.begin(), options.end());
        const CommandResult result = runCommand(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return readBytes(folder.file("out/observables.csv"));
    };
    const std::string observables = sweep("1");
    EXPECT_EQ(sweep("2"), observables);
    const std::vector<std::string> rows = linesOf(observables);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], observablesCsvHeader());

    struct Point {
        std::uint32_t width, height;
        const char* boundary;
        const char* sites;
    };
    // The points in the sweep's order: a size's edges, each with its site choices.
    std::vector<Point> points;
    for (const auto& [width, height] : {std::pair(12u, 12u), std::pair(9u, 7u)})
        for (const char* boundary : {"open", "periodic"})
            for (const char* sites : {"original", "uniform"})
                points.push_back({width, height, boundary, sites});
    // On 9 x 7, 0.5 is 31.5 steps, rounded up, and 0.51 the same step again.
    const auto stepsOf = [](const Point& point) {
        // A step is the time times the cells, rounded halves up, and the rows come in increasing
        // step order. On 12 x 12 (144 cells), 0.51 gives 73.44, so 73; 0.52 gives 74.88, so 75;
        // 9.99 gives 1439 and 200 gives 28800. On 9 x 7 (63 cells), 0.125 gives 7.875, so 8, and
        // 0.52 gives 32.76, so 33, which leaves 8 steps instead of 9.
        return point.width == 12 ? std::vector<std::uint64_t>{0, 18, 72, 73, 75, 432, 1439, 5760, 28800}
                                 : std::vector<std::uint64_t>{0, 8, 32, 33, 189, 629, 2520, 12600};
    };
    std::size_t row = 1;
    bool someLeftOut = false;
    for (const Point& point : points) {
        const std::string size = std::to_string(point.width) + "," + std::to_string(point.height);
        SCOPED_TRACE(size + " " + point.boundary + " " + point.sites);
        std::vector<CsvSamples> runs;
        // These are the sweep's seeds: 3 for the first replica up to 7 for the fifth.
        for (int seed = 3; seed < 8; ++seed) {
            // Each single run overwrites run.csv, which is read before the next run starts.
            std::vector<std::string> single{"--width", std::to_string(point.width), "--height",
                                            std::to_string(point.height), "--seed", std::to_string(seed), "--sites",
                                            point.sites, "--boundary", point.boundary, "--until-consensus",
                                            "--max-steps", "1500", "--csv",
                                            folder.file("run.csv")};
            single.insert(single.end(), options.begin(), options.end());
            const CommandResult result = runCommand(single);
            ASSERT_EQ(result.exitCode, 0) << result.err;
            runs.push_back(samplesOf(readBytes(folder.file("run.csv"))));
        }
        for (const std::uint64_t step : stepsOf(point)) {
            SCOPED_TRACE("step " + std::to_string(step));
            ASSERT_LT(row, rows.size());
            const std::vector<std::string> fields = fieldsOf(rows[row++]);
            // The fields are width, height, P, belief, generator, sites, time, step and the count
            // of runs used, then a mean and a half-width for each of the 6 observables, and last
            // the edges.
            ASSERT_EQ(fields.size(), 9u + 2 * 6 + 1);
            EXPECT_EQ(fields.back(), point.boundary);
            EXPECT_EQ(fields[0] + "," + fields[1] + "," + fields[2] + "," + fields[3] + "," + fields[4] + "," +
                          fields[5],
                      size + ",0.5,0.8,pcg64," + point.sites);
            EXPECT_EQ(fields[7], std::to_string(step));
            std::vector<std::vector<double>> seen;
            for (const CsvSamples& run : runs) {
                // The map is ordered by step, so its last entry is the run's final row.
                const auto& [lastStep, last] = *run.rbegin();
                if (run.count(step))
                    seen.push_back(run.at(step));
                else if (step > lastStep && (last[0] == 0 || last[0] == 1))
                    seen.push_back(last);
            }
            someLeftOut = someLeftOut || seen.size() < runs.size();
            EXPECT_EQ(fields[8], std::to_string(seen.size()));
            for (std::size_t k = 0; k < 6; ++k) {
                SCOPED_TRACE("observable " + std::to_string(k));
                const std::string& mean = fields[9 + 2 * k];
                const std::string& ci = fields[10 + 2 * k];
                if (seen.empty()) {
                    // When no run counts at a time, both the mean and the half-width are empty.
                    EXPECT_EQ(mean + "," + ci, ",");
                    continue;
                }
                double sum = 0;
                for (const std::vector<double>& values : seen)
                    sum += values[k];
                const double expectedMean = sum / double(seen.size());
                EXPECT_NEAR(std::stod(mean), expectedMean, 1e-9 * std::max(1.0, std::abs(expectedMean)));
                // A single run gives a mean but no half-width.
                if (seen.size() < 2) {
                    EXPECT_EQ(ci, "");
                    continue;
                }
                double squares = 0;
                for (const std::vector<double>& values : seen)
                    squares += (values[k] - expectedMean) * (values[k] - expectedMean);
                // The half-width is z times the sample standard deviation, with n − 1 in the
                // variance, divided by √n.
                const double expectedCi = 1.959964 * std::sqrt(squares / double(seen.size() - 1) / double(seen.size()));
                EXPECT_NEAR(std::stod(ci), expectedCi, 1e-9 * std::max(1.0, expectedCi));
            }
        }
    }
    // Every row of the file was matched, with none left over.
    EXPECT_EQ(row, rows.size());
    EXPECT_TRUE(someLeftOut) << "the most steps should leave some runs out of the later times";
}

// The Wilson bounds as the two roots of (p̂ - p)^2 = z^2 p (1 - p) / n.
std::pair<double, double> wilsonByRoots(double successes, double trials)
{
    const double z = 1.959964;
    const double share = successes / trials;
    const double a = 1 + z * z / trials;
    const double b = -(2 * share + z * z / trials);
    const double root = std::sqrt(b * b - 4 * a * share * share);
    return {(-b - root) / (2 * a), (-b + root) / (2 * a)};
}

TEST(Sweep, SummaryCountsAndWilsonBoundsAgreeWithTheRuns)
{
    TempFolder folder;
    // "0.2:0.8:0.3" is the range 0.2, 0.5, 0.8. "10" is a 10 x 10 lattice, and the seed,
    // generator, sites and edges keep their defaults.
    const CommandResult result = runCommand({"sweep", "--sizes", "10", "--p1", "0.2:0.8:0.3", "--replicas", "40",
                                             "--max-steps", "4000", "--out", folder.file("out")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    struct Counts {
        int ones = 0, zeros = 0, unfinished = 0;
        double stepsSum = 0;
    };
    std::map<std::string, Counts> byPoint;
    const std::vector<std::string> runs = linesOf(readBytes(folder.file("out/runs.csv")));
    for (std::size_t k = 1; k < runs.size(); ++k) {
        const std::vector<std::string> f = fieldsOf(runs[k]);
        // The P(S = 1) text in field 2 identifies the point.
        Counts& counts = byPoint[f[2]];
        (f[7] == "1" ? counts.ones : f[7] == "0" ? counts.zeros : counts.unfinished) += 1;
        // The steps of runs without a consensus do not enter the time statistics.
        if (f[7] != "none")
            counts.stepsSum += std::stod(f[5]);
    }
    const std::vector<std::string> summary = linesOf(readBytes(folder.file("out/summary.csv")));
    ASSERT_EQ(summary.size(), 4u);
    EXPECT_EQ(summary[0], std::string(kSummaryHeader) + ",generator,sites,cycles,boundary");
    const char* points[] = {"0.2", "0.5", "0.8"};
    for (std::size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(points[p]);
        const std::vector<std::string> f = fieldsOf(summary[p + 1]);
        // The 16 summary fields are followed by the generator, sites, cycles and boundary columns.
        ASSERT_EQ(f.size(), 20u);
        EXPECT_EQ(f[16] + "," + f[17] + "," + f[18] + "," + f[19], "pcg64,original,0,open");
        const Counts& counts = byPoint[points[p]];
        EXPECT_EQ(f[0] + "," + f[1] + "," + f[2] + "," + f[3], std::string("10,10,") + points[p] + ",1");
        EXPECT_EQ(f[4], "40");
        EXPECT_EQ(std::stoi(f[5]), counts.ones);
        EXPECT_EQ(std::stoi(f[6]), counts.zeros);
        EXPECT_EQ(std::stoi(f[7]), counts.unfinished);
        // The exit probability and its Wilson bounds use only the runs that reached a consensus.
        const double decided = counts.ones + counts.zeros;
        ASSERT_GT(decided, 0);
        EXPECT_NEAR(std::stod(f[8]), counts.ones / decided, 1e-11);
        const auto [low, high] = wilsonByRoots(counts.ones, decided);
        EXPECT_NEAR(std::stod(f[9]), low, 1e-11);
        EXPECT_NEAR(std::stod(f[10]), high, 1e-11);
        EXPECT_NEAR(std::stod(f[11]), counts.stepsSum / decided, 1e-9 * counts.stepsSum);
        // The time per site divides the mean steps by the 100 cells of 10 x 10.
        EXPECT_NEAR(std::stod(f[15]), counts.stepsSum / decided / 100, 1e-9 * counts.stepsSum);
        // The quantiles must keep their order: p10 ≤ median ≤ p90.
        EXPECT_LE(std::stod(f[13]), std::stod(f[12]));
        EXPECT_LE(std::stod(f[12]), std::stod(f[14]));
    }
    // 0.2 mostly ends at 0 and 0.8 mostly at 1.
    EXPECT_LT(std::stod(fieldsOf(summary[1])[8]), 0.5);
    EXPECT_GT(std::stod(fieldsOf(summary[3])[8]), 0.5);
}

// On lattices this small the exit probability is known exactly: 1 x 1 ends
// as it was filled, and at 0.5 both opinions win alike (the runs left
// unfinished, such as the 2 x 2 chequerboards that never change, favour
// neither). The default generator's runs of consecutive seeds must be
// independent enough for the Wilson interval of 4000 runs to hold it; the
// original generator gives 1 x 1 at 0.3 an exit probability of 0.75 and
// 2 x 2 at 0.5 one of 0.86.
TEST(Sweep, ExitProbabilitiesOfTinyLatticesLieInTheirWilsonIntervals)
{
    TempFolder folder;
    const CommandResult result = runCommand({"sweep", "--sizes", "1,2,3", "--p1", "0.3,0.5", "--replicas", "4000",
                                             "--max-steps", "1e4", "--out", folder.file("out")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::map<std::string, double> exact{
        {"1,1,0.3", 0.3}, {"1,1,0.5", 0.5}, {"2,2,0.5", 0.5}, {"3,3,0.5", 0.5}};
    const std::vector<std::string> summary = linesOf(readBytes(folder.file("out/summary.csv")));
    ASSERT_EQ(summary.size(), 7u);
    std::size_t checked = 0;
    // Points with no exact value, such as 2 x 2 at 0.3, are skipped; all four known points must
    // still be checked.
    for (std::size_t p = 1; p < summary.size(); ++p) {
        const std::vector<std::string> f = fieldsOf(summary[p]);
        const auto known = exact.find(f[0] + "," + f[1] + "," + f[2]);
        if (known == exact.end())
            continue;
        SCOPED_TRACE(summary[p]);
        ++checked;
        // The exact value must lie between the lower and the upper Wilson bound.
        EXPECT_LE(std::stod(f[9]), known->second);
        EXPECT_GE(std::stod(f[10]), known->second);
    }
    EXPECT_EQ(checked, exact.size());
}

// With the original generator and --belief below 1 the steps repeat every
// 2^30 steps. Seed 1 on 40 x 40 at this belief comes back after the second
// period to the lattice of the first, and would repeat it for ever; seed 2
// reaches a consensus within the first period.
TEST(Sweep, ARunBackAtItsLatticeOfAPeriodBeforeEndsAsACycle)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "billions of steps, too slow under the sanitizers: the plain build runs it";
#endif
    TempFolder folder;
    // These options are shared by the sweep and by the single run compared with it below.
    const std::vector<std::string> options{"--belief", "0.00001", "--generator", "original", "--max-steps", "1e10"};
    std::vector<std::string> args{"sweep", "--sizes", "40", "--p1", "0.5", "--replicas", "2", "--threads", "2",
                                  "--out", folder.file("out")};
    args.insert(args.end(), options.begin(), options.end());
    const CommandResult result = runCommand(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> rows = linesOf(readBytes(folder.file("out/runs.csv")));
    ASSERT_EQ(rows.size(), 3u);
    // 2^30 steps make one period.
    const std::uint64_t period = std::uint64_t(1) << 30;
    const std::vector<std::string> cycled = fieldsOf(rows[1]);
    EXPECT_EQ(cycled[7], "cycle") << rows[1];
    // The cycle is called only after two periods, at 2147483648 steps.
    EXPECT_EQ(cycled[5], std::to_string(2 * period)) << rows[1];
    EXPECT_NE(fieldsOf(rows[2])[7], "cycle") << rows[2];
    EXPECT_NE(fieldsOf(rows[2])[7], "none") << rows[2];

    const std::vector<std::string> summary = linesOf(readBytes(folder.file("out/summary.csv")));
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0], std::string(kSummaryHeader) + ",generator,sites,cycles,boundary");
    const std::vector<std::string> point = fieldsOf(summary[1]);
    ASSERT_EQ(point.size(), 20u);
    // The cycle shows in the cycles column and is not counted among the unfinished runs.
    EXPECT_EQ(point[4] + "," + point[7] + "," + point[18] + "," + point[19], "2,0,1,open")
        << "runs, unfinished, cycles, edges";

    std::vector<std::string> single{"--width", "40", "--height", "40", "--seed", "1", "--until-consensus"};
    single.insert(single.end(), options.begin(), options.end());
    // A single run of seed 1 with the same options ends at the same step with the same ones, also
    // as a cycle.
    EXPECT_EQ(linesOf(runCommand(single).out).at(1), "1," + cycled[5] + "," + cycled[6] + ",cycle");
}

TEST(Sweep, RefusesBadOptionsWithOneLineAndMakesNothing)
{
    TempFolder folder;
    const std::string out = folder.file("out");
    // Each case below changes one option of this otherwise valid command.
    const std::vector<std::string> good{"sweep", "--sizes", "10", "--p1", "0.5", "--max-steps", "100", "--out", out};
    std::string manyTimes = "0";
    // 0 to 10000 is 10001 times, one more than the limit.
    for (int k = 1; k <= 10000; ++k)
        manyTimes += "," + std::to_string(k);
    struct Case {
        std::vector<std::string> replaced;  // an option and its value put in place of the good one
        std::string message;
    };
    const Case cases[] = {
        {{"--p1", "1.5"}, "--p1 1.5: 1.5 is not a probability between 0 and 1"},
        {{"--p1", "0.3:0.7:0.15"}, "--p1 0.3:0.7:0.15: the step 0.15 does not divide the range 0.3 to 0.7 (it would "
                                   "end at 0.60)"},
        {{"--sizes", "0"}, "--sizes 0: the size 0 is outside the lattice bounds (1 to 131077 a side, at most "
                           "4294967296 cells): a side of 0 is below 1"},
        {{"--max-steps", "1.5e3"}, "--max-steps: 1.5e3 is not a whole number of steps (write digits, or digits with "
                                   "a whole exponent such as 5e7)"},
        {{"--max-steps", "0"}, "--max-steps: Value 0 not in range 1 to 9223372036854775807"},
        {{"--out"}, "--out is required"},
        {{"--out", "/dev/null/out"}, "cannot make the folder /dev/null/out"},
        {{"--belief", "1.5"}, "--belief must be a probability from 0 to 1"},
        {{"--belief", "nan"}, "--belief must be a probability from 0 to 1"},
        {{"--belief", "x"}, "Could not convert: --belief = x"},
        {{"--sites", "original,Uniform"}, "--sites original,Uniform: \"Uniform\" is neither original nor uniform"},
        {{"--sites", ""}, "--sites : \"\" is neither original nor uniform"},
        {{"--boundary", "open,torus"}, "--boundary open,torus: \"torus\" is neither open nor periodic"},
        {{"--boundary", "open,"}, "--boundary open,: \"\" is neither open nor periodic"},
        {{"--generator", "pcg32"}, "--generator: pcg32 not in {original,pcg64}"},
        {{"--replicsa", "5"}, "The following arguments were not expected: 5 --replicsa (did you mean --replicas?)"},
        {{"--observe", ""}, "--observe : the list of times is empty"},
        {{"--observe", "1,-0.5"}, "--observe 1,-0.5: the time -0.5 is below 0"},
        {{"--observe", "1,,2"}, "--observe 1,,2: \"\" is not a time such as 0.5 or 100"},
        {{"--observe", "1,inf"}, "--observe 1,inf: \"inf\" is not a time such as 0.5 or 100"},
        {{"--observe", "log:0:10:5"}, "--observe log:0:10:5: the range log:0:10:5 needs FROM above 0 and TO no smaller"},
        {{"--observe", "log:-1:10:5"}, "--observe log:-1:10:5: the range log:-1:10:5 needs FROM above 0 and TO no "
                                       "smaller"},
        {{"--observe", "log:1:10:1"}, "--observe log:1:10:1: the range log:1:10:1 needs N of 2 or more"},
        {{"--observe", "log:1:10"}, "--observe log:1:10: a logarithmic range is log:FROM:TO:N, such as "
                                    "log:0.1:10000:25"},
        {{"--observe", "log:1:10:10001"}, "--observe log:1:10:10001: the range log:1:10:10001 has more than 10000 "
                                          "times"},
        {{"--observe", manyTimes}, "--observe " + manyTimes + ": more than 10000 times"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = good;
        // An option missing from the good command is appended, a lone option removes itself and
        // its value, and a pair replaces the value.
        const auto at = std::find(args.begin(), args.end(), c.replaced[0]);
        if (at == args.end()) {
            args.insert(args.end(), c.replaced.begin(), c.replaced.end());
        } else if (c.replaced.size() == 1) {
            args.erase(at, at + 2);
        } else {
            at[1] = c.replaced[1];
        }
        std::string shown;
        for (const std::string& arg : args)
            shown += arg + " ";
        SCOPED_TRACE(shown);
        const CommandResult result = runCommand(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "vellomar-batch: " + c.message + "\n");
        // The folder stays empty: out is not made when an option is refused.
        EXPECT_EQ(folder.listing(), "");
    }
}

TEST(Sweep, TwoOfItsFilesOnOneFileAreRefused)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.file("out"));
    // summary.csv is a relative link to runs.csv in the same folder, so writing both would write
    // one file.
    std::filesystem::create_symlink("runs.csv", folder.file("out/summary.csv"));
    const CommandResult result =
        runCommand({"sweep", "--sizes", "6", "--p1", "0.5", "--max-steps", "100", "--out", folder.file("out")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vellomar-batch: runs.csv and summary.csv name the same file " +
                              folder.file("out/summary.csv") + "\n");
    // runs.csv was never created; only the link is left.
    EXPECT_EQ(TempFolder::listingOf(folder.file("out")), "summary.csv;");
}

// What cannot be removed of an earlier study would stand beside the rows.
TEST(Sweep, AFileOfAnEarlierSweepThatCannotBeRemovedIsRefused)
{
    TempFolder folder;
    // summary.csv is a folder that is not empty, so removing it fails with the system's own
    // message.
    std::filesystem::create_directories(folder.file("out/summary.csv/kept"));
    const CommandResult result =
        runCommand({"sweep", "--sizes", "6", "--p1", "0.5", "--max-steps", "100", "--out", folder.file("out")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vellomar-batch: cannot remove " + folder.file("out/summary.csv") +
                              " of an earlier sweep: Directory not empty\n");
    EXPECT_EQ(TempFolder::listingOf(folder.file("out")), "summary.csv;");
}

TEST(Sweep, AFolderWithALineFeedInItsNameIsShownEscaped)
{
    TempFolder folder;
    const CommandResult result = runCommand({"sweep", "--sizes", "6", "--p1", "0.5", "--replicas", "2",
                                             "--max-steps", "1e4", "--out", folder.file("new\nline")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The line feed in the folder name is shown as a backslash and n in the messages.
    const std::string shown = folder.file("new\\nline");
    ASSERT_EQ(linesOf(result.out).size(), 2u) << result.out;
    // Stdout has two lines: the files written with their counts, then the pictures drawn.
    EXPECT_EQ(linesOf(result.out)[0], "wrote " + shown + "/runs.csv (2 runs) and " + shown + "/summary.csv (1 points)");
    EXPECT_EQ(linesOf(result.out)[1].rfind("drew " + shown + "/exit_probability.png and ", 0), 0u);
}

// A missing gnuplot only leaves the pictures out; a failing one may have cut
// them, so the run fails. Either way the CSV files are whole.
TEST(Sweep, WithoutPicturesWritesTheCsvFilesAndSaysWhyInOneLine)
{
    struct Case {
        const char* fakeGnuplot;  // nullptr: no gnuplot on the path at all
        int exitCode;
        const char* err;
    };
    // The fake gnuplot prints one line to stderr and exits 1, and that line is quoted in the
    // message.
    const Case cases[] = {
        {nullptr, 0, "vellomar-batch: no pictures: gnuplot is not installed (Debian package gnuplot-nox); the CSV "
                     "files are written\n"},
        {"#!/bin/sh\necho 'plots.gp line 9: cannot write exit_probability.png' >&2\nexit 1\n", 1,
         "vellomar-batch: no pictures: gnuplot failed: plots.gp line 9: cannot write exit_probability.png; the CSV "
         "files are written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        TempFolder folder;
        // The test folder comes first in the search path. Without a fake gnuplot it is the only
        // entry, so no gnuplot can be found.
        std::string searchPath = folder.path().string();
        if (c.fakeGnuplot) {
            std::ofstream(folder.file("gnuplot")) << c.fakeGnuplot;
            // owner_all lets the script be run.
            std::filesystem::permissions(folder.file("gnuplot"), std::filesystem::perms::owner_all);
            searchPath += std::string(":") + std::getenv("PATH");
        }
        // PATH is changed only around the run and restored right after, so later tests find the
        // real gnuplot.
        const std::string path = std::getenv("PATH");
        ::setenv("PATH", searchPath.c_str(), 1);
        const CommandResult result = runCommand({"sweep", "--sizes", "6", "--p1", "0.5", "--replicas", "3",
                                                 "--max-steps", "1e4", "--out", folder.file("out")});
        ::setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(linesOf(readBytes(folder.file("out/runs.csv"))).size(), 4u);
        EXPECT_EQ(linesOf(readBytes(folder.file("out/summary.csv"))).size(), 2u);
        if (!c.fakeGnuplot) {
            // Even with gnuplot missing, the script and the options file are written.
            EXPECT_EQ(TempFolder::listingOf(folder.file("out")), "plots.gp;runs.csv;summary.csv;sweep-options.txt;");
        }
    }
}

// A folder holds one study: a sweep in a folder of an earlier one removes
// the earlier summary, script and pictures before its first row, however it
// ends; its own pictures appear only when gnuplot has drawn them all.
TEST(Sweep, AReusedFolderKeepsNothingOfTheEarlierStudy)
{
    enum class End { Done, NoGnuplot, GnuplotFailsLate, Interrupted, Killed };
    struct Case {
        End end;
        const char* listing;
    };
    const Case cases[] = {
        {End::Done, "consensus_time.png;consensus_time.svg;exit_probability.png;exit_probability.svg;plots.gp;"
                    "runs.csv;summary.csv;sweep-options.txt;"},
        {End::NoGnuplot, "plots.gp;runs.csv;summary.csv;sweep-options.txt;"},
        {End::GnuplotFailsLate, "plots.gp;runs.csv;summary.csv;sweep-options.txt;"},
        {End::Interrupted, "runs.csv;summary.csv;sweep-options.txt;"},
        {End::Killed, "runs.csv;sweep-options.txt;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.end));
        TempFolder folder;
        const std::string out = folder.file("out");
        // The earlier study is on 5 x 5, so its rows start with "5,5,".
        const CommandResult earlier = runCommand(
            {"sweep", "--sizes", "5", "--p1", "0.5", "--replicas", "2", "--max-steps", "1e5", "--out", out});
        ASSERT_EQ(earlier.exitCode, 0) << earlier.err;
        ASSERT_EQ(TempFolder::listingOf(out), "consensus_time.png;consensus_time.svg;exit_probability.png;"
                                              "exit_probability.svg;plots.gp;runs.csv;summary.csv;sweep-options.txt;");
        const std::string searchPath = std::getenv("PATH");
        if (c.end == End::GnuplotFailsLate) {
            // gnuplot draws every picture, then fails.
            std::ofstream(folder.file("gnuplot"))
                << "#!/bin/sh\nPATH=${PATH#*:} gnuplot \"$@\"\necho 'failed late' >&2\nexit 1\n";
            std::filesystem::permissions(folder.file("gnuplot"), std::filesystem::perms::owner_all);
        }
        if (c.end == End::NoGnuplot || c.end == End::GnuplotFailsLate)
            ::setenv("PATH", (folder.path().string() + (c.end == End::NoGnuplot ? "" : ":" + searchPath)).c_str(), 1);
        if (c.end == End::Interrupted || c.end == End::Killed) {
            // The runs of 0 end at once; those of 0.5 on 400 x 400 take seconds.
            BatchProcess later({"sweep", "--sizes", "400", "--p1", "0,0.5", "--replicas", "2", "--max-steps", "1e12",
                                "--out", out},
                               folder.file("stdout"), folder.file("stderr"));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // "400,400,0,1,2," is the row of seed 2 at P = 0, the last run of the fast first
            // point. After it the sweep is in its slow second point when the signal comes.
            while (readBytes(folder.file("out/runs.csv")).find("\n400,400,0,1,2,") == std::string::npos)
            {
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no row of the later sweep";
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // SIGKILL cannot be caught, so the listing shows what was on disk at that moment.
            later.signal(c.end == End::Interrupted ? SIGINT : SIGKILL);
            ASSERT_TRUE(later.waitForEnd(std::chrono::seconds(20)));
        } else {
            const CommandResult later = runCommand(
                {"sweep", "--sizes", "4", "--p1", "0.5", "--replicas", "2", "--max-steps", "1e5", "--out", out});
            ::setenv("PATH", searchPath.c_str(), 1);
            EXPECT_EQ(later.exitCode, c.end == End::GnuplotFailsLate ? 1 : 0) << later.err;
        }
        EXPECT_EQ(TempFolder::listingOf(out), c.listing);
        const std::vector<std::string> rows = linesOf(readBytes(folder.file("out/runs.csv")));
        ASSERT_GE(rows.size(), 2u);
        // The first run row is not a 5 x 5 one, so the earlier study's rows are gone.
        EXPECT_NE(rows[1].rfind("5,5,", 0), 0u) << rows[1];
        // After SIGKILL there is no summary.csv; where one exists, none of its rows belong to the
        // earlier study.
        if (std::filesystem::exists(folder.file("out/summary.csv"))) {
            for (const std::string& row : linesOf(readBytes(folder.file("out/summary.csv"))))
                EXPECT_NE(row.rfind("5,5,", 0), 0u) << row;
        }
    }
}

// Points where every run agrees from the start (1 x 1, P = 1) have no time
// to draw on a logarithmic scale, and runs that all end unfinished have
// nothing to draw at all: the rest is drawn, one line tells what was left
// out, and the sweep has succeeded.
TEST(Sweep, PicturesWithNothingToShowAreLeftOutAndSaid)
{
    struct Case {
        std::vector<std::string> sweep;
        std::string listing;
        std::string err;
    };
    const std::string exitOnly = "exit_probability.png;exit_probability.svg;plots.gp;runs.csv;summary.csv;sweep-options.txt;";
    const std::string noTime = "vellomar-batch: no consensus_time picture: no run reached a consensus after a step, "
                               "so there is no time to draw on its logarithmic scale\n";
    // A 1 x 1 lattice, or P = 1, starts in consensus, so its runs take 0 steps. At most 10 steps
    // on 30 x 30 leaves every run unfinished, and then even the script is not written.
    const Case cases[] = {
        {{"--sizes", "1", "--p1", "0.3,0.5"}, exitOnly, noTime},
        {{"--sizes", "6,1x1", "--p1", "1"}, exitOnly, noTime},
        {{"--sizes", "30", "--p1", "0.5", "--max-steps", "10"}, "runs.csv;summary.csv;sweep-options.txt;",
         "vellomar-batch: no pictures: no run reached a consensus; the CSV files are written\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::vector<std::string> args{"sweep", "--replicas", "3", "--out", folder.file("out")};
        args.insert(args.end(), c.sweep.begin(), c.sweep.end());
        // Cases that do not set --max-steps get 1e5.
        if (std::find(args.begin(), args.end(), "--max-steps") == args.end())
            args.insert(args.end(), {"--max-steps", "1e5"});
        SCOPED_TRACE(args[args.size() - 3]);
        const CommandResult result = runCommand(args);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(TempFolder::listingOf(folder.file("out")), c.listing);
    }
}

TEST(Sweep, InterruptedKeepsEveryRowFinishedInOrderAndNoTemporaryFile)
{
    for (const auto& [signal, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        // Points of 0 finish at once; those of 0.5 on 400 x 400 take seconds.
        // One of the two sweeps observes its runs.
        const bool observing = signal == SIGTERM;
        // The 3 runs at P = 0 come first and end at once, then the sweep moves on to the long runs
        // at 0.5.
        std::vector<std::string> args{"sweep", "--sizes", "400", "--p1", "0,0.5", "--replicas", "3",
                                      "--max-steps", "1e12", "--out", folder.file("out"), "--threads", "2"};
        if (observing)
            args.insert(args.end(), {"--observe", "0,1"});
        BatchProcess batch(args, folder.file("stdout"), folder.file("stderr"));
        ASSERT_TRUE(batch.started());
        // The test waits for the header and the three rows of P = 0.
        ASSERT_TRUE(waitForLines(folder.file("out/runs.csv"), 4, std::chrono::seconds(20)));
        batch.signal(signal);
        ASSERT_TRUE(batch.waitForEnd(std::chrono::seconds(20)));
        ASSERT_TRUE(WIFEXITED(batch.status()));
        EXPECT_EQ(WEXITSTATUS(batch.status()), exitCode);

        const std::vector<std::string> rows = linesOf(readBytes(folder.file("out/runs.csv")));
        EXPECT_EQ(readBytes(folder.file("out/runs.csv")).back(), '\n');
        ASSERT_GE(rows.size(), 4u);
        // At most the header and five of the 6 runs are there.
        EXPECT_LT(rows.size(), 7u);
        // The plan is rebuilt in this process with the same sizes, P values, replicas and most
        // steps; every other option keeps the default the command also used.
        SweepOptions options;
        options.sizes = {{400, 400}};
        options.probabilities = {{"0", 0}, {"0.5", 0.5}};
        options.replicas = 3;
        options.maxSteps = 1000000000000;
        const SweepPlan plan = sweepPlanOf(options);
        // computeSweepRun adds its steps to this counter; the test does not read it.
        std::atomic<std::uint64_t> steps{0};
        // Each kept row equals run k computed again, so the rows are finished runs in plan order
        // with no gap.
        for (std::size_t k = 0; k + 1 < rows.size(); ++k)
            EXPECT_EQ(rows[k + 1], sweepRunRow(plan, computeSweepRun(plan, k, steps)));
        // No run of 3 ends at 1: the Wilson interval is 0 to z^2 / (3 + z^2).
        EXPECT_EQ(linesOf(readBytes(folder.file("out/summary.csv"))),
                  (std::vector<std::string>{std::string(kSummaryHeader) + ",generator,sites,cycles,boundary",
                                            "400,400,0,1,3,0,3,0,0,0,0.561497035639,0,0,0,0,0,pcg64,original,0,open"}));
        // One stderr line tells how many runs and points were kept.
        const std::vector<std::string> said = linesOf(readBytes(folder.file("stderr")));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], "vellomar-batch: interrupted; " + folder.file("out/runs.csv") + " keeps the first " +
                               std::to_string(rows.size() - 1) + " of 6 runs, " + folder.file("out/summary.csv") +
                               " the 1 of 2 points whose runs are all done");
        if (!observing) {
            EXPECT_EQ(TempFolder::listingOf(folder.file("out")), "runs.csv;summary.csv;sweep-options.txt;");
            continue;
        }
        // Observing adds observables.csv, which holds only the finished point. Time 1 is step
        // 160000 on 400 x 400 cells.
        EXPECT_EQ(TempFolder::listingOf(folder.file("out")), "observables.csv;runs.csv;summary.csv;sweep-options.txt;");
        // The whole point: its lattices of zeros at both times.
        EXPECT_EQ(linesOf(readBytes(folder.file("out/observables.csv"))),
                  (std::vector<std::string>{observablesCsvHeader(),
                                            "400,400,0,1,pcg64,original,0,0,3,0,0,0,0,1,0,1,0,1,0,1,0,open",
                                            "400,400,0,1,pcg64,original,1,160000,3,0,0,0,0,1,0,1,0,1,0,1,0,open"}));
    }
}

}  // namespace
