#include <cmath>
#include <limits>
#include <set>

#include "program_fixture.h"
#include "shell/steptimer.h"

namespace {

// The idle pass on its own: the headless counter at 1 MHz, a 20 x 20 lattice
// and no windows.
class IdlePass : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        programState.state.cells = createLattice(20, 20, 0);
        timer.start();
        programState.stepTimer = &timer;
        programState.state.running = true;
    }

    // Advances the counter by the given microseconds and makes one idle pass;
    // true when it took a step.
    bool passAfter(std::int64_t microseconds)
    {
        nullPlatform().counter += microseconds;
        const std::uint64_t before = programState.state.stepCount;
        idlePass(accumulator);
        return programState.state.stepCount != before;
    }

    StepTimer timer;
    float accumulator = 0;
};

TEST_F(IdlePass, FirstStepUsesThreeDrawsForColumnRowAndCoin)
{
    programState.state.cells[0][10] = 1;
    programState.state.cells[1][10] = 1;
    ASSERT_TRUE(passAfter(10000));
    // Draws 41, 18467, 6334: site (0, 10), even coin, partner (1, 10).
    std::uint32_t expected = 1;
    for (int k = 0; k < 3; ++k)
        nextRandom(expected);
    EXPECT_EQ(programState.randomState, expected);
    for (std::uint32_t i = 0; i < 20; ++i)
        for (std::uint32_t j = 0; j < 20; ++j)
            EXPECT_EQ(programState.state.cells[i][j], i <= 2 && j >= 9 && j <= 11 ? 1 : 0) << i << ", " << j;
    EXPECT_EQ(programState.state.stepCount, 1);
    EXPECT_EQ(accumulator, 0.0f);
}

TEST_F(IdlePass, ProbabilityOfPersuasionBelowOneTakesAFourthDrawThatDecides)
{
    // The first step's draws are 41, 18467, 6334 (site (0, 10), even coin,
    // partner (1, 10), which agrees) and then 26500: 26500 / 32767 is about 0.81.
    struct Case {
        float probBelief;
        int draws;
        bool persuades;
    } cases[] = {{1.0f, 3, true}, {0.9f, 4, true}, {0.8f, 4, false}, {0.0f, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probBelief);
        clearLattice(programState.state.cells, 20, 20);
        programState.state.cells[0][10] = 1;
        programState.state.cells[1][10] = 1;
        programState.randomState = 1;
        programState.state.probBelief = c.probBelief;
        ASSERT_TRUE(passAfter(10000));
        std::uint32_t expected = 1;
        for (int k = 0; k < c.draws; ++k)
            nextRandom(expected);
        EXPECT_EQ(programState.randomState, expected);
        EXPECT_EQ(programState.state.cells[2][11], c.persuades ? 1 : 0);
        EXPECT_EQ(programState.state.cells[1][10], 1);
    }
}

// The first generator state from which a step's column draw is `columnDraw`
// and its coin picks the vertical partner.
std::uint32_t stateForVerticalStepWithColumnDraw(int columnDraw)
{
    for (std::uint32_t candidate = 1;; nextRandom(candidate)) {
        std::uint32_t probe = candidate;
        const int column = nextRandom(probe);
        nextRandom(probe);
        if (column == columnDraw && (nextRandom(probe) & 1))
            return candidate;
    }
}

TEST_F(IdlePass, SiteChoiceReachesTheLastColumnOnlyForTheTopDraw)
{
    // Columns alternate 0 and 1, so a vertical pair always agrees and its
    // block shows in the columns beside the site.
    struct Case {
        int columnDraw;
        std::set<std::uint32_t> changedColumns;
    } cases[] = {{32767, {18}}, {32766, {17, 19}}, {1725, {0, 2}}, {1724, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("column draw " + std::to_string(c.columnDraw));
        for (std::uint32_t i = 0; i < 20; ++i)
            for (std::uint32_t j = 0; j < 20; ++j)
                programState.state.cells[i][j] = i % 2;
        programState.randomState = stateForVerticalStepWithColumnDraw(c.columnDraw);
        ASSERT_TRUE(passAfter(10000));
        std::set<std::uint32_t> changed;
        for (std::uint32_t i = 0; i < 20; ++i)
            for (std::uint32_t j = 0; j < 20; ++j)
                if (programState.state.cells[i][j] != i % 2)
                    changed.insert(i);
        EXPECT_EQ(changed, c.changedColumns) << "column draw " << c.columnDraw;
    }
}

TEST_F(IdlePass, PacesOneStepPerIntervalWithoutCatchingUp)
{
    ASSERT_TRUE(passAfter(3000000));  // a long pause gives one step, not a burst
    EXPECT_FALSE(passAfter(0));
    EXPECT_FALSE(passAfter(3000));
    EXPECT_TRUE(passAfter(3000));  // 6 ms gathered against 5 ms
    EXPECT_FALSE(passAfter(4000));
    EXPECT_EQ(programState.state.stepCount, 2);
}

TEST_F(IdlePass, StoppedLoopNeitherStepsNorReadsTheTimer)
{
    programState.state.running = false;
    EXPECT_FALSE(passAfter(3000000));
    EXPECT_FALSE(programState.previousCountSet);
    EXPECT_EQ(programState.randomState, 1u);
    // The pause comes back whole at the next pass once running again.
    programState.state.running = true;
    EXPECT_TRUE(passAfter(0));
}

TEST_F(IdlePass, IntervalAtOrBelowZeroStepsEveryPassAndNanNever)
{
    programState.state.stepInterval = -0.005f;
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(passAfter(0));
    programState.state.stepInterval = std::numeric_limits<float>::quiet_NaN();
    for (int k = 0; k < 5; ++k)
        EXPECT_FALSE(passAfter(100000));
}

TEST_F(IdlePass, StepCountGoesOnPast32Bits)
{
    programState.state.stepCount = 0xFFFFFFFFu;
    ASSERT_TRUE(passAfter(10000));
    EXPECT_EQ(programState.state.stepCount, 0x100000000u);
}

TEST_F(IdlePass, RestsUntilTheNextStepIsDueOrAMessageComes)
{
    ASSERT_TRUE(passAfter(10000));
    nullPlatform().counter += 1500;  // drawing the frame after the step
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        bool running;
        float interval;
        std::int64_t laterMicroseconds;
        bool rests;
        double seconds;
    } cases[] = {
        {true, 0.005f, 0, true, 0.0035},  // the time since the step counts against the interval
        {true, 0.005f, 3000, true, 0.0005},
        {true, 0.005f, 1000, false, 0},   // due already: poll on
        {true, 0.0f, 0, false, 0},
        {true, -0.005f, 0, false, 0},
        {true, nan, 0, true, kWaitWithoutLimit},  // never due
        {false, 0.005f, 0, true, kWaitWithoutLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.running) + " " + std::to_string(c.interval) + " after " +
                     std::to_string(c.laterMicroseconds));
        programState.state.running = c.running;
        programState.state.stepInterval = c.interval;
        nullPlatform().counter += c.laterMicroseconds;
        const long waitsBefore = nullPlatform().waits;
        restUntilDue(accumulator);
        EXPECT_EQ(nullPlatform().waits, waitsBefore + (c.rests ? 1 : 0));
        if (c.rests) {
            EXPECT_NEAR(nullPlatform().lastWaitSeconds, c.seconds, 1e-6);
        }
    }
    // Resting reads the timer but takes no time from it.
    EXPECT_EQ(programState.state.stepCount, 1);
    EXPECT_NEAR(timer.elapsedSeconds(), 0.0055, 1e-6);
}

using StepTimerTest = ProgramTest;

TEST_F(StepTimerTest, ReturnsEachIntervalOnce)
{
    nullPlatform().counter = 1000;
    StepTimer timer;
    EXPECT_TRUE(timer.start());
    nullPlatform().counter += 5000;
    EXPECT_EQ(timer.elapsedSeconds(), 0.005f);
    EXPECT_EQ(timer.elapsedSeconds(), 0.0f);
    nullPlatform().counter += 7000000;
    EXPECT_EQ(timer.elapsedSeconds(), 7.0f);
}

TEST_F(StepTimerTest, FailedFrequencyReadFallsBackToTheSteadyClock)
{
    nullPlatform().refuseCounterFrequency = true;
    StepTimer timer;
    EXPECT_FALSE(timer.start());
    const float first = timer.elapsedSeconds();
    const float second = timer.elapsedSeconds();
    EXPECT_TRUE(std::isfinite(first) && first >= 0.0f && first < 60.0f);
    EXPECT_TRUE(std::isfinite(second) && second >= 0.0f && second < 60.0f);
}

}  // namespace
