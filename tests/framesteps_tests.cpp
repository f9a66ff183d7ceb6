/*
 * Checks FrameStepper against Reference. FrameStepper runs a frame's steps in slices sized by a
 * clock and counts steps per second. Reference takes the same single steps one at a time, from the
 * same random fill and generator start. The unit tests call takeSlice and countForRate directly
 * with clocks moved by hand. The Frames tests run the whole program on the headless counter. They
 * compare the lattice, the generator state, the step-count and rate fields and the redraw count
 * with the reference after the same number of steps. Any slip in slicing, edge handling or
 * generator hand-over shows as different rows or a different generator value.
 */
#include <cstring>
#include <regex>

#include "model/ownedlattice.h"
#include "model/sitechoice.h"
#include "program_fixture.h"
#include "shell/framestepper.h"

namespace {

// A clock a test moves by hand.
double fakeNow = 0;
// Returns fakeNow unchanged, so slices read no time passing until a test moves it.
double fakeClock() { return fakeNow; }

// The lattice and generator state after `steps` single steps from a fill of
// the given size at random with P = 0.5 from the start state.
struct Reference {
    Reference(std::uint32_t width, std::uint32_t height, float probBelief = kAlwaysPersuades,
              Boundary boundary = Boundary::Open)
        : lattice(width, height), probBelief(probBelief), boundary(boundary)
    {
        // The fill draws from generator, so the later steps start from the state the fill leaves,
        // as the program's steps do.
        randomFill(lattice.cells, width, height, 0.5f, generator);
    }
    void step(std::uint64_t steps)
    {
        // The steps use a copy wrapped in OriginalGenerator, and its state is written back
        // afterwards, so step(a) then step(b) equals step(a + b).
        OriginalGenerator draws(generator);
        for (std::uint64_t k = 0; k < steps; ++k)
            stepAtRandomSite<OriginalSites>(lattice.cells, lattice.width, lattice.height, draws, probBelief,
                                            boundary);
        generator = draws.state;
    }
    OwnedLattice lattice;
    float probBelief;
    Boundary boundary;
    std::uint32_t generator = kGeneratorStart;
};

// Used only to label the scoped traces.
const char* nameOf(Boundary boundary) { return boundary == Boundary::Periodic ? "periodic" : "open"; }

TEST(FrameStepperTest, SlicesGiveExactlyTheSingleSteps)
{
    // Covers both edge rules, with persuasion certain and at 0.3.
    for (const Boundary boundary : {Boundary::Open, Boundary::Periodic})
        for (const float probBelief : {kAlwaysPersuades, 0.3f}) {
            SCOPED_TRACE(std::string(nameOf(boundary)) + " edges, P(przekonania) " + std::to_string(probBelief));
            Reference single(37, 23, probBelief, boundary);
            Reference sliced(37, 23, probBelief, boundary);
            FrameStepper stepper;
            fakeNow = 0;
            std::uint64_t taken = 0;
            std::vector<std::uint64_t> slices;
            // Each call is given only what is left, so the last slice is cut to fit the 5000
            // steps.
            while (taken < 5000) {
                const std::uint64_t slice = stepper.takeSlice(5000 - taken, sliced.lattice.cells, 37, 23,
                                                              probBelief, boundary, sliced.generator, fakeClock);
                slices.push_back(slice);
                taken += slice;
            }
            single.step(5000);
            EXPECT_EQ(rowsOf(sliced.lattice), rowsOf(single.lattice));
            // An equal generator means the slices drew exactly as many numbers as the single steps
            // did.
            EXPECT_EQ(sliced.generator, single.generator);
            // A clock that does not move: whole slices double from one step, and
            // the last is what is left.
            const std::vector<std::uint64_t> expected{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 905};
            EXPECT_EQ(slices, expected);
        }
}

// A clock that advances by a fixed time at every reading, so that each slice
// (read before and after) seems to take that long.
double sliceSeconds = 0;
// Every reading moves time on, so a slice's before and after readings differ by exactly
// sliceSeconds.
double steppingClock()
{
    fakeNow += sliceSeconds;
    return fakeNow;
}

TEST(FrameStepperTest, SlicesGrowWhileQuickAndShrinkWhenSlow)
{
    Reference lattice(20, 20);
    FrameStepper stepper;
    const auto slice = [&](std::uint64_t left, double seconds) {
        sliceSeconds = seconds;
        return stepper.takeSlice(left, lattice.lattice.cells, 20, 20, kAlwaysPersuades, Boundary::Open,
                                 lattice.generator, steppingClock);
    };
    // The first slice is one step; at 1 ms it counts as quick, so the next slice doubles.
    EXPECT_EQ(slice(100, 0.001), 1u);
    EXPECT_EQ(slice(100, 0.001), 2u);
    EXPECT_EQ(slice(100, 0.007), 4u);   // between half and twice the target: kept
    // After the kept size of 4, a quick slice doubles the size to 8 for the next call.
    EXPECT_EQ(slice(100, 0.001), 4u);
    EXPECT_EQ(slice(3, 0.001), 3u);     // cut short by what is left: no growth
    // The size of 8 comes from the growth after the quick 4-step slice; 50 ms is slow, so the next
    // slice halves to 4.
    EXPECT_EQ(slice(100, 0.05), 8u);
    EXPECT_EQ(slice(100, 0.001), 4u);
    // Another lattice, or another probability of persuasion, takes its own engine.
    Reference other(5, 3, 0.5f);
    sliceSeconds = 0.001;
    // The slice size carries over: after the quick 4-step slice it grew to 8. The new lattice gets
    // 8 steps that match 8 single steps from its own fill, so no state from the first lattice is
    // mixed in.
    EXPECT_EQ(stepper.takeSlice(100, other.lattice.cells, 5, 3, 0.5f, Boundary::Open, other.generator,
                                steppingClock),
              8u);
    Reference single(5, 3, 0.5f);
    single.step(8);
    EXPECT_EQ(rowsOf(other.lattice), rowsOf(single.lattice));
    EXPECT_EQ(other.generator, single.generator);
    // So do other edges on the same lattice: its 26 open steps so far, then periodic ones.
    EXPECT_EQ(stepper.takeSlice(400, lattice.lattice.cells, 20, 20, kAlwaysPersuades, Boundary::Periodic,
                                lattice.generator, steppingClock),
              16u);
    Reference switched(20, 20);
    switched.step(26);
    switched.boundary = Boundary::Periodic;
    switched.step(16);
    EXPECT_EQ(rowsOf(lattice.lattice), rowsOf(switched.lattice));
    EXPECT_EQ(lattice.generator, switched.generator);
    Reference open(20, 20);
    open.step(26 + 16);
    // Without this check, periodic steps that never reached an edge would pass the equality above
    // unnoticed.
    EXPECT_NE(rowsOf(open.lattice), rowsOf(switched.lattice)) << "steps that never meet the edges";
}

TEST(FrameStepperTest, RateComesOnceASecondFromTheStepsSinceTheLast)
{
    FrameStepper stepper;
    // The rate window starts at time 10.0.
    stepper.restartRate(10.0);
    double rate = 0;
    // Until a full second has passed no rate is given, and the steps keep adding up.
    EXPECT_FALSE(stepper.countForRate(300, 10.5, rate));
    EXPECT_FALSE(stepper.countForRate(300, 10.99, rate));
    ASSERT_TRUE(stepper.countForRate(400, 11.0, rate));
    // Worked: 300 + 300 + 400 = 1000 steps over 10.0 to 11.0, which gives 1000 per second.
    EXPECT_DOUBLE_EQ(rate, 1000.0);
    EXPECT_FALSE(stepper.countForRate(5, 11.5, rate));
    ASSERT_TRUE(stepper.countForRate(5, 13.0, rate));
    // The count restarted at the last report: 5 + 5 = 10 steps from 11.0 to 13.0 give 10 / 2 = 5.
    EXPECT_DOUBLE_EQ(rate, 5.0);
}

// Frames of many steps in the whole program, on the headless counter at 10 ms
// an empty poll.
class Frames : public ProgramTest {
protected:
    // Runs the program: the given steps per frame and size filled at random,
    // then Start; `atPoll` runs at every later poll and says whether to go on.
    void run(const char* stepsPerFrame, std::uint32_t side, const std::function<bool(long poll)>& atPoll)
    {
        // Nothing is typed or ticked before Start beyond the size and steps per frame.
        runFromRandom(side, stepsPerFrame, [] {}, atPoll);
    }
};

TEST_F(Frames, AFrameTakesItsStepsThenShowsTheCountAndRedrawsOnce)
{
    int presentsAtFirstFrame = 0;
    std::string countAtFirstFrame;
    std::string rows;
    std::uint32_t generator = 0;
    int presentsBefore = 0;
    run("1000", 30, [&](long poll) {
        // Taken at poll 2, after Start has been handled, as the baseline for redraws.
        if (poll == 2)
            presentsBefore = nullPlatform().presentCount;
        if (programState.state.stepCount < 1000) {
            // Between the slices of the first frame the count and picture stay.
            EXPECT_EQ(field(IDC_STEP_COUNT), "0");
            EXPECT_EQ(nullPlatform().presentCount, presentsBefore);
            // Polling stops at 100 at the latest, so a run that never finishes the frame still
            // ends.
            return poll < 100;
        }
        presentsAtFirstFrame = nullPlatform().presentCount;
        countAtFirstFrame = field(IDC_STEP_COUNT);
        rows = stateRows();
        // randomState holds the generator value the stepper hands back after the frame.
        generator = programState.randomState;
        queueCommand(IDC_STOP);
        return false;
    });
    EXPECT_EQ(countAtFirstFrame, "1000");
    // Exactly one redraw marks the end of the first frame.
    EXPECT_EQ(presentsAtFirstFrame, presentsBefore + 1);
    Reference single(30, 30);
    single.step(1000);
    EXPECT_EQ(rows, rowsOf(single.lattice));
    EXPECT_EQ(generator, single.generator);
}

TEST_F(Frames, StartStepsOnTheEdgesTheBoxShowedWhenPressed)
{
    // When the box "Brzegi periodyczne" is ticked: before Start, or only
    // once the run has started (which leaves the run's edges as they were).
    const struct {
        bool tickBeforeStart;
        bool tickWhileRunning;
        Boundary expected;
    } cases[] = {
        {false, false, Boundary::Open},
        {true, false, Boundary::Periodic},
        {false, true, Boundary::Open},
    };
    std::string referenceRows[2];
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ticked ") + (c.tickBeforeStart ? "before Start" : "") +
                     (c.tickWhileRunning ? "while running" : "") + ", expected " + nameOf(c.expected));
        resetProgram();
        std::uint64_t steps = 0;
        std::string rows;
        std::uint32_t generator = 0;
        runFromRandom(
            30, "1000", [&] { if (c.tickBeforeStart) queueTick(IDC_PERIODIC); },
            [&](long poll) {
                // Ticked only after Start was handled.
                if (poll == 2 && c.tickWhileRunning)
                    queueTick(IDC_PERIODIC);
                // The run goes on until at least three frames have finished.
                if (programState.state.stepCount < 3000)
                    return poll < 200;
                steps = programState.state.stepCount;
                rows = stateRows();
                generator = programState.randomState;
                queueCommand(IDC_STOP);
                return false;
            });
        // The count is read at the first poll where it reaches 3000 or more, so the reference
        // takes the actual count rather than 3000.
        ASSERT_GE(steps, 3000u);
        // The run's boundary shows which edges Start took from the box.
        EXPECT_EQ(programState.state.boundary, c.expected);
        Reference single(30, 30, kAlwaysPersuades, c.expected);
        single.step(steps);
        EXPECT_EQ(rows, rowsOf(single.lattice));
        EXPECT_EQ(generator, single.generator);
        // The bool picks the slot: 0 for open, 1 for periodic.
        referenceRows[c.expected == Boundary::Periodic] = rowsOf(single.lattice);
    }
    EXPECT_NE(referenceRows[0], referenceRows[1]) << "steps that never meet the edges";
}

TEST_F(Frames, ALongFrameShowsTheCountAndPictureEveryFifthOfASecondWithTheSameSteps)
{
    // 50 ms a poll: the frame's slices double from one step, so its 100000
    // steps take 17 polls, 0.85 s.
    struct Picture {
        long poll;
        std::uint64_t steps;
        std::string countField;
    };
    // Worked: doubling slices total 1 + ... + 32768 = 65535 after 16 polls, and the 17th slice
    // takes the remaining 34465.
    std::vector<Picture> pictures;
    int presents = 0;
    std::string rows;
    run("100000", 20, [&](long poll) {
        // These 40000 counter units, added on top of the poll's own 10 ms, make the 50 ms a poll
        // that the test assumes.
        nullPlatform().counter += 40000;
        if (poll == 2)
            presents = nullPlatform().presentCount;
        // Any change in the present count after poll 2 marks a new picture.
        if (poll > 2 && nullPlatform().presentCount != presents) {
            presents = nullPlatform().presentCount;
            pictures.push_back({poll, programState.state.stepCount, field(IDC_STEP_COUNT)});
        }
        if (programState.state.stepCount < 100000)
            return poll < 100;
        rows = stateRows();
        queueCommand(IDC_STOP);
        return false;
    });
    ASSERT_GE(pictures.size(), 4u);
    EXPECT_EQ(pictures.back().steps, 100000u);
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pictures[k].countField, std::to_string(pictures[k].steps));
        if (k > 0) {
            EXPECT_GT(pictures[k].steps, pictures[k - 1].steps);
            // At 50 ms a poll, a fifth of a second is 4 polls. Pictures are at least that far
            // apart, except the last one, which comes when the frame ends.
            EXPECT_GE(pictures[k].poll - pictures[k - 1].poll, k + 1 < pictures.size() ? 4 : 1);
        }
    }
    // 0.85 s at one picture per 0.2 s, plus the final one, caps the count.
    EXPECT_LE(pictures.size(), 6u);
    Reference single(20, 20);
    single.step(100000);
    EXPECT_EQ(rows, rowsOf(single.lattice));
}

TEST_F(Frames, StopEndsTheFrameWhereItIsWithTheExactLattice)
{
    std::uint64_t countAtStop = 0;
    std::string rows;
    std::string countField;
    int presentsBeforeStop = 0;
    int presentsAfterStop = 0;
    // Stop is queued at poll 6, and the state is read at poll 7, after Stop has been handled.
    run("1000000000", 200, [&](long poll) {
        if (poll == 6) {
            presentsBeforeStop = nullPlatform().presentCount;
            queueCommand(IDC_STOP);
        }
        if (poll == 7) {
            countAtStop = programState.state.stepCount;
            rows = stateRows();
            countField = field(IDC_STEP_COUNT);
            presentsAfterStop = nullPlatform().presentCount;
        }
        return poll < 10;
    });
    EXPECT_FALSE(programState.state.running);
    EXPECT_GT(countAtStop, 0u);
    EXPECT_LT(countAtStop, 1000000000u);
    // The final count equals the count at poll 7, so no steps ran during the later polls.
    EXPECT_EQ(programState.state.stepCount, countAtStop) << "steps after Stop";
    EXPECT_EQ(countField, std::to_string(countAtStop));
    // Stop causes one redraw, showing the lattice where the frame stopped.
    EXPECT_EQ(presentsAfterStop, presentsBeforeStop + 1);
    Reference single(200, 200);
    single.step(countAtStop);
    EXPECT_EQ(rows, rowsOf(single.lattice));
}

TEST_F(Frames, StepsPerSecondShowWhileRunningAndZeroWhileStopped)
{
    std::string rateAtStart;
    std::string rateAfterASecond;
    std::string rateAfterStop;
    std::string rateAfterStartAgain;
    std::string rateAfterResetWhileRunning;
    std::string rateAfterResetWhileStopped;
    run("7", 20, [&](long poll) {
        if (poll == 2)
            rateAtStart = field(IDC_STEP_RATE);
        // Poll 120 is about 1.2 s at 10 ms a poll, so at least one rate report has been made.
        if (poll == 120)
            rateAfterASecond = field(IDC_STEP_RATE);
        if (poll == 121)
            queueCommand(IDC_STOP);
        if (poll == 122) {
            rateAfterStop = field(IDC_STEP_RATE);
            queueCommand(IDC_START);
        }
        if (poll == 123)
            rateAfterStartAgain = field(IDC_STEP_RATE);
        if (poll == 240)
            queueCommand(IDC_RESET);
        if (poll == 241) {
            rateAfterResetWhileRunning = field(IDC_STEP_RATE);
            queueCommand(IDC_STOP);
            // Stop and Reset are queued at the same poll, so Reset finds the run stopped.
            queueCommand(IDC_RESET);
        }
        if (poll == 242)
            rateAfterResetWhileStopped = field(IDC_STEP_RATE);
        return poll < 243;
    });
    // Until a second has been counted, the field shows no steps.
    EXPECT_EQ(rateAtStart, "0/s");
    // A frame of 7 steps every 10 ms once the slices have grown.
    std::smatch match;
    ASSERT_TRUE(std::regex_match(rateAfterASecond, match, std::regex("([0-9]+)/s"))) << rateAfterASecond;
    // 700 is 7 steps times 100 polls a second; the lower bound leaves room for the slow first
    // slices.
    EXPECT_GE(std::stoi(match[1]), 350);
    EXPECT_LE(std::stoi(match[1]), 700);
    EXPECT_EQ(rateAfterStop, "0/s");
    EXPECT_EQ(rateAfterStartAgain, "0/s");
    // Reset while running keeps the pace, so the last rate stands.
    EXPECT_TRUE(std::regex_match(rateAfterResetWhileRunning, std::regex("[1-9][0-9]*/s")))
        << rateAfterResetWhileRunning;
    EXPECT_EQ(rateAfterResetWhileStopped, "0/s");
}

TEST_F(Frames, CountGoesOnPast32BitsAndShowsInFull)
{
    std::string count;
    run("5", 20, [&](long poll) {
        if (poll == 2)
            programState.state.stepCount = 4294967294u;
        if (programState.state.stepCount < 4294967299u)
            return poll < 50;
        count = field(IDC_STEP_COUNT);
        return false;
    });
    // The exact value shows that the count neither wrapped nor was cut to 32 bits.
    EXPECT_EQ(count, "4294967299");
}

TEST_F(Frames, StartRefusesStepsPerFrameOutsideOneToABillionAndChangesNothing)
{
    struct Case {
        const char* text;
        bool accepted;
        std::uint32_t steps;
    } cases[] = {
        {"1", true, 1},
        {"1000000000", true, 1000000000},
        {" 42 ", true, 42},
        // Written as a count for the batch runner's --steps.
        {"1e6", true, 1000000},
        {"5E7", true, 50000000},
        {"1e+9", true, 1000000000},
        {"15e2", true, 1500},
        {"0", false, 0},
        {"-3", false, 0},
        {"1000000001", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"99999999999999999999", false, 0},
        {" 42abc", false, 0},
        {"2,5", false, 0},
        {"1.5e3", false, 0},
        {"1e10", false, 0},
        {"0e5", false, 0},
        {"1e", false, 0},
        {"+5", false, 0},
        {"1 000", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        resetProgram();
        // Start is queued after the typing, and the second empty poll ends the run once all of
        // them are handled.
        runProgram([&](long emptyPolls) {
            if (emptyPolls == 1) {
                queueTyping(IDC_PROB_ONE, "0.9");
                queueTyping(IDC_WIDTH, "30");
                queueTyping(IDC_STEPS_PER_FRAME, c.text);
                queueCommand(IDC_START);
            }
            return emptyPolls == 1;
        });
        EXPECT_EQ(programState.state.running, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(nullPlatform().messageBoxes.empty());
            EXPECT_EQ(programState.state.stepsPerFrame, c.steps);
            EXPECT_EQ(programState.state.width, 30u);
            continue;
        }
        ASSERT_EQ(nullPlatform().messageBoxes.size(), 1u);
        const NullMessageBox& box = nullPlatform().messageBoxes[0];
        EXPECT_EQ(box.text, "Nieprawidlowa liczba krokow");
        EXPECT_EQ(box.caption, "Parametry");
        EXPECT_EQ(box.icon, MessageIcon::Error);
        // A refused Start applies none of the typed fields: steps per frame stays 1, the width
        // stays 20 and probOne stays 0.5.
        EXPECT_EQ(programState.state.stepsPerFrame, 1u);
        EXPECT_EQ(programState.state.width, 20u);
        EXPECT_EQ(programState.state.enteredWidth, 20);
        EXPECT_EQ(programState.state.probOne, 0.5f);
    }
}

TEST_F(Frames, ARefusedSizeIsReportedBeforeTheStepsPerFrame)
{
    runProgram([&](long emptyPolls) {
        if (emptyPolls == 1) {
            queueTyping(IDC_WIDTH, "0");
            queueTyping(IDC_STEPS_PER_FRAME, "0");
            queueCommand(IDC_START);
        }
        return emptyPolls == 1;
    });
    // With both fields invalid, only the size message appears, so the size is checked first and
    // Start stops there.
    ASSERT_EQ(nullPlatform().messageBoxes.size(), 1u);
    EXPECT_EQ(nullPlatform().messageBoxes[0].text, "Nieprawidlowy rozmiar sieci");
    EXPECT_FALSE(programState.state.running);
}

}  // namespace
