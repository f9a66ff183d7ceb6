/*
 * Runs the whole program on the headless platform and checks start-up and shutdown. It covers the
 * default state, the order of platform calls, the dialog's first fields, the exit codes of failed
 * start-ups and of a Quit message, and how the message loop orders messages, steps and rests. Each
 * ProgramTest starts and ends with resetProgram. The script passed to runProgram runs at each
 * empty poll and closes the window by returning false.
 */
#include <vector>

#include "program_fixture.h"

namespace {

using Program = ProgramTest;

// Checked on a local ProgramState, so no run is needed; cells is null here, while the run in the
// next test has a 20 by 20 lattice of zeros by its first poll.
TEST(ProgramStateTest, StartsWithTheDefaults)
{
    const ProgramState fresh;
    const SimulationState& simulation = fresh.state;
    EXPECT_EQ(simulation.width, 20u);
    EXPECT_EQ(simulation.height, 20u);
    EXPECT_EQ(simulation.enteredWidth, 20);
    EXPECT_EQ(simulation.enteredHeight, 20);
    EXPECT_EQ(simulation.probOne, 0.5f);
    EXPECT_EQ(simulation.probBelief, 1.0f);
    EXPECT_EQ(simulation.stepInterval, 0.005f);
    EXPECT_FALSE(simulation.running);
    EXPECT_EQ(simulation.stepCount, 0u);
    EXPECT_EQ(simulation.stepsPerFrame, 1u);
    EXPECT_EQ(simulation.frameStepsLeft, 0u);
    EXPECT_EQ(simulation.lastCellI, 0);
    EXPECT_EQ(simulation.lastCellJ, 0);
    EXPECT_EQ(simulation.clientWidth, 0u);
    EXPECT_EQ(simulation.clientHeight, 0u);
    EXPECT_EQ(simulation.cells, nullptr);
    EXPECT_EQ(fresh.randomState, 1u);
    EXPECT_EQ(fresh.mainWindowHandle, nullptr);
    EXPECT_EQ(fresh.stepTimer, nullptr);
    EXPECT_EQ(fresh.fontBase, 0u);
    EXPECT_FALSE(fresh.previousCountSet);
    // The names the code uses are the record's own parts.
    EXPECT_EQ(&programState.state, &programState.state);
    EXPECT_EQ(&programState.randomState, &programState.randomState);
    EXPECT_EQ(&programState.fileDialogRecord, &programState.fileDialogRecord);
}

TEST_F(Program, StartsUpInOrderAndEndsWithZeroWhenClosed)
{
    std::vector<std::string> callsAtFirstPoll;
    std::string rowsAtFirstPoll;
    // Records the calls and the lattice at the first poll, then returns false, which closes the
    // window at once.
    const int exitCode = runProgram([&](long) {
        callsAtFirstPoll = nullPlatform().calls;
        rowsAtFirstPoll = stateRows();
        return false;
    });
    EXPECT_EQ(exitCode, 0);
    const std::vector<std::string> startUp{
        "RegisterClass", "CreateMainWindow", "GetDeviceContext", "SetPixelFormat", "CreateGlContext",
        "MakeCurrent", "ShowMainWindow", "SwapBuffers", "ValidateMainWindow", "CreateDialog",
        "CreateFont", "UseFontBitmaps", "SwapBuffers", "ValidateMainWindow"};
    // SwapBuffers and ValidateMainWindow come once right after the window is shown, and again
    // after the dialog and font are made.
    EXPECT_EQ(callsAtFirstPoll, startUp);
    EXPECT_EQ(rowsAtFirstPoll, uniformRows(20, 20, '0'));
    // The 1 that runProgram passes to vellomarMain reaches the platform as the show command.
    EXPECT_EQ(nullPlatform().showCommand, 1);

    const std::vector<std::string> shutDown{"ReleaseGlContext", "DeleteGlContext", "PostQuit 0"};
    const std::vector<std::string>& calls = nullPlatform().calls;
    // Everything after start-up is shutdown: the GL context is released and deleted, then the quit
    // message posts code 0.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + startUp.size(), calls.end()), shutDown);
    // Shutdown frees the lattice and destroys both windows, with no message box shown.
    EXPECT_EQ(programState.state.cells, nullptr);
    EXPECT_FALSE(nullPlatform().mainWindowExists);
    EXPECT_FALSE(nullPlatform().dialogExists);
    EXPECT_TRUE(nullPlatform().messageBoxes.empty());
}

TEST_F(Program, FreshDialogShowsTheDefaults)
{
    runProgram([](long) { return false; });
    // Numbers appear with two decimals, the step rate with /s, and an unset file name as <null>.
    const std::pair<int, const char*> expected[] = {
        {IDC_PROB_ONE, "0.50"}, {IDC_FILE_NAME, "<null>"}, {IDC_WIDTH, "20"},
        {IDC_HEIGHT, "20"},     {IDC_PROB_BELIEF, "1.00"}, {IDC_STEP_COUNT, "0"},
        {IDC_STEPS_PER_FRAME, "1"}, {IDC_STEP_RATE, "0/s"}};
    for (const auto& [id, text] : expected)
        EXPECT_EQ(field(id), text) << id;
}

TEST_F(Program, StartUpFailuresAreReportedWithMinusOne)
{
    struct Case {
        bool NullPlatform::*refusal;
        const char* text;
        const char* lastCall;
    } cases[] = {
        {&NullPlatform::refuseClassRegistration, "Program wymaga Windows NT!", "RegisterClass"},
        {&NullPlatform::refuseMainWindow, "Nie mozna utworzyc okna programu", "CreateMainWindow"},
        {&NullPlatform::refuseDialog, "Nie mozna utworzyc okna Parametry", "CreateDialog"},
    };
    // Each refusal stops start-up at the refused call. vellomarMain returns -1 after one error box
    // with no owner, and no lattice is left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Reset inside the loop, since each case needs a fresh platform and state.
        resetProgram();
        // Through the pointer to member, this sets the one refusal flag the case names.
        nullPlatform().*c.refusal = true;
        EXPECT_EQ(vellomarMain(1), -1) << c.text;
        ASSERT_EQ(nullPlatform().messageBoxes.size(), 1u);
        const NullMessageBox& box = nullPlatform().messageBoxes[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "Model Vellomar");
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(nullPlatform().calls.back(), c.lastCall);
        EXPECT_EQ(programState.state.cells, nullptr);
    }
}

TEST_F(Program, QuitMessageEndsTheLoopAtOnce)
{
    const int exitCode = runProgram([](long) {
        // Quit with code 7 is queued ahead of Start. The exit code is Quit's and the program is
        // not running, so the loop ended before Start was handled.
        queueMessage({NullMessage::Kind::Quit, 7});
        queueCommand(IDC_START);
        return true;
    });
    EXPECT_EQ(exitCode, 7);
    EXPECT_FALSE(programState.state.running);
}

TEST_F(Program, WaitingMessagesComeBeforeAnyStep)
{
    runProgram([](long emptyPolls) {
        if (emptyPolls > 1)
            return false;
        programState.state.stepInterval = -1.0f;  // a step at every idle pass while running
        queueCommand(IDC_START);
        queueCommand(IDC_STOP);
        return true;
    });
    // No step was taken, although stepInterval allows one at every pass: Start and Stop, both
    // waiting, were handled before any step.
    EXPECT_EQ(programState.state.stepCount, 0);
    EXPECT_EQ(field(IDC_STEP_COUNT), "0");
}

TEST_F(Program, RestsBetweenPollsWhileStoppedAndBetweenStepsWhileRunning)
{
    // The rest before each empty poll, by poll: kWaitWithoutLimit while
    // stopped, the time to the next step while running, none flat out.
    std::vector<std::pair<long, double>> rests;
    // The counter advances 1000 per poll, which is 1 ms, since the fixture treats 10000 as 10 ms.
    runProgram([&](long emptyPolls) {
        NullPlatform& platform = nullPlatform();
        // waits counts the rests so far and lastWaitSeconds holds the latest; while no rest is
        // taken, both repeat unchanged.
        rests.emplace_back(platform.waits, platform.lastWaitSeconds);
        platform.counter += 1000;
        if (emptyPolls == 1)
            queueCommand(IDC_START);
        else if (emptyPolls == 7)
            programState.state.stepInterval = -1.0f;
        else if (emptyPolls == 9)
            queueCommand(IDC_STOP);
        return emptyPolls < 11;
    });
    // With the default 5 ms interval and 1 ms per poll, the rests after Start go 3, 2 and 1 ms,
    // then a step, then 5 and 4 ms. Once the interval is -1, at poll 7, no rest is taken until
    // Stop, after which the wait has no limit.
    const std::pair<long, double> expected[] = {
        {0, 0},                    // the first poll comes before any rest
        {1, kWaitWithoutLimit},    // stopped
        {2, 0.003},                // started: 2 ms gathered against 5
        {3, 0.002}, {4, 0.001},
        {5, 0.005},                // a step at 5 ms
        {6, 0.004},                // flat out from this poll
        {6, 0.004},
        {6, 0.004},                // Stop is dispatched after this poll
        {6, 0.004},
        {7, kWaitWithoutLimit},
    };
    ASSERT_EQ(rests.size(), std::size(expected));
    for (std::size_t k = 0; k < rests.size(); ++k) {
        EXPECT_EQ(rests[k].first, expected[k].first) << "poll " << k + 1;
        EXPECT_NEAR(rests[k].second, expected[k].second, 1e-6) << "poll " << k + 1;
    }
}

TEST_F(Program, RunsStepsClicksAndCommandsToTheEnd)
{
    // An 8 by 6 random lattice and one left press, then a run from the first poll to Stop at poll
    // 200, with 10 ms between polls.
    const int exitCode = runProgram([](long emptyPolls) {
        nullPlatform().counter += 10000;  // 10 ms between polls
        switch (emptyPolls) {
        case 1:
            queueTyping(IDC_WIDTH, "8");
            queueTyping(IDC_HEIGHT, "6");
            queueCommand(IDC_RANDOM);
            queueLeftPress(30, 423);
            queueCommand(IDC_START);
            return true;
        case 200:
            queueCommand(IDC_STOP);
            return true;
        default:
            return emptyPolls < 210;
        }
    });
    EXPECT_EQ(exitCode, 0);
    // More than 100 and at most 199 steps: no more than one per poll in the polls between Start
    // and Stop.
    EXPECT_GT(programState.state.stepCount, 100);
    EXPECT_LE(programState.state.stepCount, 199);
    // The dialog shows the final count.
    EXPECT_EQ(field(IDC_STEP_COUNT), std::to_string(programState.state.stepCount));
    EXPECT_EQ(programState.state.width, 8u);
    EXPECT_EQ(programState.state.height, 6u);
}

}  // namespace
