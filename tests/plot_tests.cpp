// The plot window "Przebieg" in the whole program on the headless platform:
// opening and closing, the series it keeps and saves against the batch
// runner's, its restarts, and its pixels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "batch/batch_command.h"
#include "display/plotview.h"
#include "program_fixture.h"
#include "shell/plotwindow.h"
#include "temp_folder.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

// The presses of a plot window button, from the top left as a pointer gives them.
void queuePlotButton(const PlotLayout::Box& box)
{
    queuePlotLeftPress(static_cast<std::uint32_t>((box.left + box.right) / 2),
                       kPlotClientHeight - 1 - static_cast<std::uint32_t>((box.bottom + box.top) / 2));
}

PlotLayout plotLayout() { return computePlotLayout(kPlotClientWidth, kPlotClientHeight); }

// The pixel row of a value on the plot's value axis.
std::uint32_t rowOf(double value)
{
    const PlotLayout layout = plotLayout();
    return static_cast<std::uint32_t>(layout.bottom + std::floor(0.5 + value * (layout.top - layout.bottom)));
}

// The pixel column a fraction of the way along the time axis.
std::uint32_t columnAt(double fraction)
{
    const PlotLayout layout = plotLayout();
    return static_cast<std::uint32_t>(layout.left + std::floor(0.5 + fraction * (layout.right - layout.left)));
}

// How many pixels of the plot area right of column `from` have the colour.
int plotAreaPixels(std::uint32_t colour, std::uint32_t from)
{
    const PlotLayout layout = plotLayout();
    int count = 0;
    for (int y = layout.bottom; y <= layout.top; ++y)
        for (int x = static_cast<int>(from); x <= layout.right; ++x)
            count += plotScreenPixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) == colour;
    return count;
}

// The share of the program's lattice's neighbour pairs that disagree, each
// cell paired with the one to its right and the one above it, and on periodic
// edges the last column with column 0 and the top row with row 0 (for sides
// of 3 and more).
double activeBondShare(Boundary boundary)
{
    const SimulationState& state = programState.state;
    const bool wraps = boundary == Boundary::Periodic;
    std::uint64_t bonds = 0;
    std::uint64_t active = 0;
    for (std::uint32_t i = 0; i < state.width; ++i)
        for (std::uint32_t j = 0; j < state.height; ++j) {
            const std::uint32_t right = i + 1 < state.width ? i + 1 : 0;
            const std::uint32_t up = j + 1 < state.height ? j + 1 : 0;
            if (i + 1 < state.width || wraps) {
                ++bonds;
                active += state.cells[i][j] != state.cells[right][j];
            }
            if (j + 1 < state.height || wraps) {
                ++bonds;
                active += state.cells[i][j] != state.cells[i][up];
            }
        }
    return double(active) / double(bonds);
}

// The series' text lines, read back from the file the plot saved.
std::vector<std::string> savedLines(const std::string& path) { return linesOf(readBytes(path)); }

class Plot : public ProgramTest {
protected:
    // The size filled at random from the generator's start, the plot opened,
    // Start with the steps per frame; `atPoll` runs at every later empty poll.
    void run(std::uint32_t side, const char* stepsPerFrame, const std::function<bool(long poll)>& atPoll)
    {
        runFromRandom(side, stepsPerFrame, [] { queueCommand(IDC_PLOT); }, atPoll);
    }

    const ObservedSeries& series() { return programState.runRecord.series(); }

    // A fresh program with the plot open and `known` drawn into it, on the
    // logarithmic time axis when `log`.
    void drawSeries(const ObservedSeries& known, bool log)
    {
        resetProgram();
        runProgram([&](long poll) {
            if (poll == 1) {
                queueCommand(IDC_PLOT);
                return true;
            }
            const PlotWindowState& plot = programState.plotWindow;
            platformMakeCurrent(plot.deviceContext, plot.glContext);
            drawPlot(PlotScene{&known, log, plot.clientWidth, plot.clientHeight, plot.fontBase});
            platformSwapBuffers(plot.deviceContext);
            return false;
        });
    }

    TempFolder folder;
};

int callsOf(const std::string& name)
{
    const auto& calls = nullPlatform().calls;
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

TEST_F(Plot, ClosedAtStartUpThenOpenedByWykresHiddenByItsCloseBoxAndRaisedAgain)
{
    std::vector<bool> shown;
    int presentsWhileHidden = -1;
    runProgram([&](long poll) {
        switch (poll) {
        case 1:
            EXPECT_EQ(callsOf("CreatePlotWindow"), 0);
            EXPECT_EQ(nullPlatform().plotPresentCount, 0);
            queueCommand(IDC_PLOT);
            return true;
        case 2:
            shown.push_back(nullPlatform().plotWindowShown);
            EXPECT_GT(nullPlatform().plotPresentCount, 0);
            queuePlotClose();
            return true;
        case 3:
            shown.push_back(nullPlatform().plotWindowShown);
            presentsWhileHidden = nullPlatform().plotPresentCount;
            queueCommand(IDC_RANDOM);
            queueCommand(IDC_RESET);
            return true;
        case 4:
            EXPECT_EQ(nullPlatform().plotPresentCount, presentsWhileHidden) << "drawn while hidden";
            queueCommand(IDC_PLOT);
            return true;
        default:
            shown.push_back(nullPlatform().plotWindowShown);
            return false;
        }
    });
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(callsOf("CreatePlotWindow"), 1);
    EXPECT_EQ(nullPlatform().plotWindowRaised, 2);
    EXPECT_GT(nullPlatform().plotPresentCount, presentsWhileHidden);
    EXPECT_TRUE(nullPlatform().messageBoxes.empty());
}

TEST_F(Plot, AWindowThatCannotBeMadeIsReportedAndTheProgramGoesOn)
{
    nullPlatform().refusePlotWindow = true;
    runProgram([&](long poll) {
        if (poll == 1)
            queueCommand(IDC_PLOT);
        return poll < 2;
    });
    ASSERT_EQ(nullPlatform().messageBoxes.size(), 1u);
    EXPECT_EQ(nullPlatform().messageBoxes[0].text, "Nie mozna utworzyc okna Przebieg");
    EXPECT_EQ(nullPlatform().plotPresentCount, 0);
}

// Saved after frames of 1000 steps from Random, every row is the batch
// runner's row at the same step for the same start and edges: on a small
// lattice whole, on a large one without the clusters, which it does not count.
TEST_F(Plot, SavedRowsAreTheBatchRunnersAtTheSameSteps)
{
    const struct {
        std::uint32_t side;
        bool clusters;
        bool periodic;
    } cases[] = {{20, true, false}, {300, false, false}, {20, true, true}, {300, false, true}};
    for (const auto& c : cases) {
        const std::string edges = c.periodic ? "periodic" : "open";
        SCOPED_TRACE(std::to_string(c.side) + ", " + edges + " edges");
        resetProgram();
        const std::string path = folder.file("series" + std::to_string(c.side) + edges + ".csv");
        answerChoosers(path);
        const auto plotAndEdges = [&] {
            queueCommand(IDC_PLOT);
            if (c.periodic)
                queueTick(IDC_PERIODIC);
        };
        runFromRandom(c.side, "1000", plotAndEdges, [&](long poll) {
            if (programState.state.stepCount < 20000)
                return poll < 2000;
            queueCommand(IDC_STOP);
            queuePlotButton(plotLayout().saveButton);
            return false;
        });
        ASSERT_EQ(nullPlatform().chooserCalls.size(), 1u);
        const NullChooserCall& call = nullPlatform().chooserCalls[0];
        EXPECT_EQ(call.initialName, "*.csv");
        EXPECT_EQ(call.filter, std::string("CSV Files (*.CSV)\0*.csv\0", 24));
        EXPECT_EQ(call.defaultExtension, "csv");
        EXPECT_EQ(call.flags, kChooserOverwritePrompt);
        const std::vector<std::string> saved = savedLines(path);
        ASSERT_GE(saved.size(), 22u);
        const std::string last = saved.back().substr(0, saved.back().find(','));
        const std::string batchPath = folder.file("batch.csv");
        const std::string side = std::to_string(c.side);
        const CommandResult batch =
            runCommand({"--generator", "original", "--width", side, "--height", side, "--p1", "0.5", "--seed", "1",
                        "--boundary", edges, "--csv", batchPath, "--steps", last, "--every", "1000"});
        ASSERT_EQ(batch.exitCode, 0) << batch.err;
        std::map<std::string, std::string> batchRows;
        for (const std::string& line : savedLines(batchPath))
            batchRows[line.substr(0, line.find(','))] = line;
        EXPECT_EQ(saved[0], batchRows["step"]);
        for (std::size_t k = 1; k < saved.size(); ++k) {
            const std::string step = saved[k].substr(0, saved[k].find(','));
            SCOPED_TRACE(saved[k]);
            ASSERT_EQ(std::stoull(step) % 1000 == 0 || k + 1 == saved.size(), true) << "a sample between frames";
            std::string expected = batchRows[step];
            if (!c.clusters) {
                // Columns 4 and 5, the clusters and the largest one, left empty.
                std::size_t at = 0;
                for (int comma = 0; comma < 3; ++comma)
                    at = expected.find(',', at) + 1;
                const std::size_t end = expected.find(',', expected.find(',', at) + 1);
                expected.replace(at, end - at, ",");
            }
            EXPECT_EQ(saved[k], expected);
        }
    }
}

TEST_F(Plot, ACancelledOrFailedSaveWritesNothingAndAFailureSaysSo)
{
    const struct {
        std::string answer;
        std::size_t messages;
    } cases[] = {{"", 0}, {"missing/folder/series.csv", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        resetProgram();
        answerChoosers(c.answer.empty() ? "" : folder.file(c.answer));
        runProgram([&](long poll) {
            if (poll == 1) {
                queueCommand(IDC_PLOT);
                queuePlotButton(plotLayout().saveButton);
            }
            return poll < 2;
        });
        EXPECT_EQ(nullPlatform().chooserCalls.size(), 1u);
        EXPECT_EQ(folder.listing(), "");
        ASSERT_EQ(nullPlatform().messageBoxes.size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(nullPlatform().messageBoxes[0].text, "Blad zapisu pliku");
        }
    }
}

// A click flips a cell at the current time: a second sample at the same
// step, one cell's share apart; the values stay those of a recount.
TEST_F(Plot, AClickShowsAsAJumpAtTheCurrentTimeAndTheValuesStayExact)
{
    std::vector<std::uint64_t> steps;
    std::vector<double> ones;
    ObservedValues recount;
    run(20, "1000", [&](long poll) {
        if (programState.state.stepCount < 3000)
            return poll < 1000;
        if (programState.state.running) {
            queueCommand(IDC_STOP);
            queueLeftPress(100, 100);
            return true;
        }
        steps = series().steps();
        ones = series().onesFractions();
        recount = observedValues(LatticeObservables(programState.state.cells, 20, 20));
        return false;
    });
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.end()[-1], steps.end()[-2]);
    EXPECT_EQ(steps.back(), programState.state.stepCount);
    EXPECT_NEAR(std::fabs(ones.end()[-1] - ones.end()[-2]), 1.0 / 400, 1e-12);
    EXPECT_EQ(series().onesFractions().back(), recount.onesFraction);
    EXPECT_EQ(series().activeBonds().back(), recount.activeBonds);
    EXPECT_EQ(series().values(series().size() - 1).clusters, recount.clusters);
}

// Replacing or clearing the lattice starts the plot again from step 0;
// Stop and Start go on with it.
TEST_F(Plot, RestartsWhenTheLatticeIsReplacedOrClearedOrTheEdgesChangeAndGoesOnAcrossStopAndStart)
{
    TempFolder files;
    const std::string lattice = files.file("open.spn");
    writeBytes(lattice, "W = 2, H = 2\r\n1 0 \r\n0 1 \r\n");
    const struct {
        const char* name;
        std::function<void()> action;
        bool restarts;
        double ones;
    } cases[] = {
        {"Reset", [] { queueCommand(IDC_RESET); }, true, 0},
        {"Random", [] { queueCommand(IDC_RANDOM); }, true, -1},
        {"Otworz", [] { queueCommand(IDC_OPEN); }, true, 0.5},
        {"Start at a new size",
         [] {
             queueTyping(IDC_WIDTH, "21");
             queueCommand(IDC_START);
             queueCommand(IDC_STOP);
         },
         true, 0},
        {"Stop and Start", [] { queueCommand(IDC_START); queueCommand(IDC_STOP); }, false, -1},
        // Cell (0, 0) flipped first, so that a pair across the sides disagrees.
        {"Start with the box \"Brzegi periodyczne\" ticked",
         [] {
             queueLeftPress(33, 413);
             queueTick(IDC_PERIODIC);
             queueCommand(IDC_START);
             queueCommand(IDC_STOP);
         },
         true, -1},
        {"the box ticked without Start", [] { queueTick(IDC_PERIODIC); }, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgram();
        answerChoosers(lattice);
        std::size_t before = 0;
        int redFarRightBefore = 0;
        int redFarRightAfter = 0;
        // The share of disagreeing pairs of the lattice at the end, with either edges.
        double openShare = -1;
        double periodicShare = -1;
        run(20, "1000", [&](long poll) {
            if (before > 0) {
                redFarRightAfter = plotAreaPixels(kRed, columnAt(0.5));
                openShare = activeBondShare(Boundary::Open);
                periodicShare = activeBondShare(Boundary::Periodic);
                return false;
            }
            if (programState.state.stepCount < 5000)
                return poll < 1000;
            if (programState.state.running) {
                queueCommand(IDC_STOP);
                return true;
            }
            before = series().size();
            redFarRightBefore = plotAreaPixels(kRed, columnAt(0.5));
            c.action();
            return true;
        });
        ASSERT_GE(before, 5u);
        EXPECT_GT(redFarRightBefore, 0);
        if (c.restarts) {
            ASSERT_EQ(series().size(), 1u);
            EXPECT_EQ(series().steps()[0], 0u);
            EXPECT_EQ(redFarRightAfter, 0) << "an earlier run's curve";
            // The new series counts the bonds of the edges it was started on.
            const bool periodic = programState.state.boundary == Boundary::Periodic;
            EXPECT_EQ(series().activeBonds()[0], periodic ? periodicShare : openShare);
            if (periodic) {
                EXPECT_NE(openShare, periodicShare) << "no pair across the sides that disagrees";
            }
        } else {
            EXPECT_GE(series().size(), before);
            EXPECT_EQ(series().steps()[0], 0u);
            EXPECT_GT(redFarRightAfter, 0);
        }
        if (c.ones >= 0) {
            EXPECT_EQ(series().onesFractions()[0], c.ones);
        }
    }
}

// Known series drawn into the plot window: the axes, both curves where
// their values and times lie, on either time axis.
TEST_F(Plot, TheAxesAndBothCurvesAreDrawnWhereTheirValuesAndTimesLie)
{
    // 100 cells: the share of ones jumps from 0 to 1 at t = 1 of 0.01 to 100,
    // the middle of the four decades of the logarithmic axis; the bonds stay
    // at 0.25. The linear axis, 0 to 100, has the jump near its start.
    ObservedSeries known;
    known.restart(100, true);
    for (std::uint64_t step = 1; step <= 10000; ++step) {
        ObservedValues values;
        values.onesFraction = step < 100 ? 0 : 1;
        values.activeBonds = 0.25;
        known.add(step, values);
    }
    const struct {
        bool log;
        double jumpAt;
    } cases[] = {{true, 0.5}, {false, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log ? "logarithmic" : "linear");
        drawSeries(known, c.log);
        const PlotLayout layout = plotLayout();
        const std::uint32_t middleRow = rowOf(0.5);
        EXPECT_EQ(plotScreenPixel(static_cast<std::uint32_t>(layout.left - 1), middleRow), kBlack) << "value axis";
        EXPECT_EQ(plotScreenPixel(columnAt(0.7), static_cast<std::uint32_t>(layout.bottom - 1)), kBlack)
            << "time axis";
        const std::uint32_t jump = columnAt(c.jumpAt);
        const std::uint32_t before = jump - 3;
        const std::uint32_t after = columnAt(0.85);
        EXPECT_EQ(plotScreenPixel(jump, middleRow), kRed) << "the jump";
        EXPECT_EQ(plotScreenPixel(before, rowOf(0)), kRed);
        EXPECT_NE(plotScreenPixel(before, rowOf(1)), kRed) << "ones before the jump";
        EXPECT_EQ(plotScreenPixel(after, rowOf(1)), kRed);
        EXPECT_NE(plotScreenPixel(after, rowOf(0)), kRed);
        EXPECT_EQ(plotScreenPixel(after, rowOf(0.25)), kBlue);
        EXPECT_EQ(plotScreenPixel(before, rowOf(0.25)), kBlue);
        EXPECT_EQ(plotScreenPixel(after, rowOf(0.25) + 2), kWhite);
        // Only the jump's column holds red between the two levels.
        int redInTheMiddle = 0;
        for (std::uint32_t x = static_cast<std::uint32_t>(layout.left); x <= static_cast<std::uint32_t>(layout.right); ++x)
            redInTheMiddle += plotScreenPixel(x, middleRow) == kRed;
        EXPECT_EQ(redInTheMiddle, 1);
    }
}

// Wandering series, fewer samples than pixel columns and many more, drawn
// on either time axis: every sample's pixel holds its curve's colour, and
// each curve is one unbroken line: in every column from its first sample's
// to its last, a single run of rows that meets the run of the column before.
TEST_F(Plot, EverySampleLiesOnItsCurveAndTheCurvesAreUnbroken)
{
    const PlotLayout layout = plotLayout();
    const double span = layout.right - layout.left;
    for (const std::size_t samples : {40, 20000}) {
        // Ones between 0.55 and 1, bonds between 0 and 0.45: the curves never meet.
        ObservedSeries known;
        known.restart(400, false);
        std::uint32_t generator = kGeneratorStart;
        ObservedValues values;
        values.onesFraction = 0.8;
        values.activeBonds = 0.2;
        for (std::size_t k = 0; k < samples; ++k) {
            const double jump = samples < 100 ? 0.1 : 0.01;
            const auto wander = [&](double value, double low, double high) {
                return std::clamp(value + jump * (nextRandom(generator) / 16383.5 - 1), low, high);
            };
            values.onesFraction = wander(values.onesFraction, 0.55, 1);
            values.activeBonds = wander(values.activeBonds, 0, 0.45);
            known.add((k + 1) * 37, values);
        }
        for (const bool log : {false, true}) {
            SCOPED_TRACE(std::to_string(samples) + (log ? " samples, logarithmic" : " samples, linear"));
            drawSeries(known, log);
            const TimeAxis axis = timeAxisOf(known, log);
            const auto columnOf = [&](std::size_t k) {
                const double t = double(known.steps()[k]) / double(known.cellCount());
                return static_cast<std::uint32_t>(layout.left + std::floor(axis.xAt(t, span) + 0.5));
            };
            const struct {
                const std::vector<double>& values;
                std::uint32_t colour;
            } curves[] = {{known.onesFractions(), kRed}, {known.activeBonds(), kBlue}};
            for (const auto& curve : curves) {
                int missing = 0;
                for (std::size_t k = 0; k < known.size(); ++k)
                    missing += plotScreenPixel(columnOf(k), rowOf(curve.values[k])) != curve.colour;
                EXPECT_EQ(missing, 0) << "samples off their curve, colour " << curve.colour;
                int broken = 0;
                int astray = 0;
                std::uint32_t lastLow = 0;
                std::uint32_t lastHigh = 0;
                std::size_t next = 0;
                for (std::uint32_t x = columnOf(0); x <= columnOf(known.size() - 1); ++x) {
                    std::vector<std::uint32_t> rows;
                    for (int y = layout.bottom; y <= layout.top; ++y)
                        if (plotScreenPixel(x, static_cast<std::uint32_t>(y)) == curve.colour)
                            rows.push_back(static_cast<std::uint32_t>(y));
                    const bool oneRun = !rows.empty() && rows.back() - rows.front() + 1 == rows.size();
                    const bool meets = x == columnOf(0) ||
                                       (oneRun && rows.front() <= lastHigh + 1 && rows.back() + 1 >= lastLow);
                    broken += !oneRun || !meets;
                    if (oneRun) {
                        lastLow = rows.front();
                        lastHigh = rows.back();
                    }
                    // The curve here lies within the rows of this column's
                    // samples and of the samples either side of it.
                    const std::size_t before = next > 0 ? next - 1 : 0;
                    while (next < known.size() && columnOf(next) <= x)
                        ++next;
                    const std::size_t after = std::min(next, known.size() - 1);
                    std::uint32_t least = rowOf(curve.values[before]);
                    std::uint32_t greatest = least;
                    for (std::size_t k = before; k <= after; ++k) {
                        least = std::min(least, rowOf(curve.values[k]));
                        greatest = std::max(greatest, rowOf(curve.values[k]));
                    }
                    astray += !rows.empty() && (rows.front() < least || rows.back() > greatest);
                }
                EXPECT_EQ(broken, 0) << "columns where the curve breaks, colour " << curve.colour;
                EXPECT_EQ(astray, 0) << "columns where the curve strays from its samples, colour " << curve.colour;
            }
        }
    }
}

TEST_F(Plot, TheLogButtonSwitchesTheTimeAxisAndShowsItIsOn)
{
    const PlotLayout layout = plotLayout();
    const std::uint32_t insideX = static_cast<std::uint32_t>(layout.logButton.left + 2);
    const std::uint32_t insideY = static_cast<std::uint32_t>(layout.logButton.bottom + 2);
    std::vector<bool> logTime;
    std::vector<std::uint32_t> inside;
    runProgram([&](long poll) {
        logTime.push_back(programState.plotWindow.logTime);
        inside.push_back(plotScreenPixel(insideX, insideY));
        if (poll == 1)
            queueCommand(IDC_PLOT);
        if (poll == 2 || poll == 3)
            queuePlotButton(layout.logButton);
        return poll < 4;
    });
    EXPECT_EQ(logTime, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(inside[1], kWhite);
    EXPECT_EQ(inside[2], 0xCCCCCCu);
    EXPECT_EQ(inside[3], kWhite);
}

}  // namespace
