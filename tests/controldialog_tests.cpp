/*
 * Drives the running program through its dialog as a user would: typed field text, button commands
 * and key messages are queued at an empty poll, and the lattice, fields, message boxes and state
 * are checked after the program has handled them. The tests pin how fields are read (a decimal
 * comma, a 49-character limit, trailing text), which sizes are refused and that a refusal changes
 * nothing. They also pin how Start, Stop, Reset, Random, Faster and Slower act on the lattice and
 * step count, and that numbers read and show alike under a comma locale.
 */
#include <clocale>

#include "program_fixture.h"

namespace {

// The dialog's commands in a running program, each test driving the program
// through the queue as a user would.
class ControlDialog : public ProgramTest {
protected:
    // Runs the program with the given actions queued at the first empty poll,
    // and captures the lattice before the window closes.
    void runWith(const std::function<void()>& actions, long extraPolls = 0)
    {
        // The callback gets the count of empty polls and keeps the program running while it
        // returns true. At poll 1 the actions are queued, polls up to 1 + extraPolls pass, and the
        // next empty poll, which comes only once the queue holds nothing, records the lattice and
        // whether the dialog exists before closing.
        runProgram([&](long emptyPolls) {
            if (emptyPolls == 1)
                actions();
            if (emptyPolls <= 1 + extraPolls)
                return true;
            rows = stateRows();
            dialogOpen = nullPlatform().dialogExists;
            return false;
        });
    }

    std::string rows;
    bool dialogOpen = false;
};

TEST_F(ControlDialog, StartReadsTheFieldsWithoutReformattingOrFilling)
{
    runWith([] {
        queueTyping(IDC_PROB_ONE, "0.3");
        queueTyping(IDC_WIDTH, "30abc");
        queueTyping(IDC_PROB_BELIEF, " 2.5e-1");
        queueCommand(IDC_START);
        queueCommand(IDC_STOP);
    });
    EXPECT_EQ(programState.state.probOne, 0.3f);
    EXPECT_EQ(programState.state.probBelief, 0.25f);
    EXPECT_EQ(programState.state.enteredWidth, 30);
    EXPECT_EQ(rows, uniformRows(30, 20, '0'));
    EXPECT_EQ(field(IDC_PROB_ONE), "0.3");
    EXPECT_EQ(field(IDC_WIDTH), "30abc");
    // randomState still at 1 shows that Start sized the lattice without drawing random numbers to
    // fill it.
    EXPECT_EQ(programState.randomState, 1u);
}

TEST_F(ControlDialog, StartWithTheSameSizeKeepsTheLattice)
{
    runWith([] {
        programState.state.cells[4][5] = 1;
        queueCommand(IDC_START);
        queueCommand(IDC_STOP);
    });
    // Rows run from j = 19 down, 21 characters each, so cell (4, 5) is character (19 - 5) x 21 + 4
    // = 298.
    EXPECT_EQ(rows[(19 - 5) * 21 + 4], '1');
    EXPECT_EQ(programState.state.stepCount, 0);
}

TEST_F(ControlDialog, RandomReadsProbabilityAndSizeThenFills)
{
    // A probability of 2 fills every cell and 0 none; the test checks which digits appear, not how
    // many, since 0.5 may give either.
    struct Case {
        const char* probOne;
        const char* width;
        const char* height;
        std::uint32_t expectedWidth, expectedHeight;
        const char* expectedDigits;  // which digits the fill may give
    } cases[] = {
        {"0,5", "20", "20", 20, 20, "01"},  // a decimal comma stands for the point
        {"0", "20", "20", 20, 20, "0"},
        {"2", "3", "4", 3, 4, "1"},
        {"0.5", "30", "10", 30, 10, "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.probOne) + ", " + c.width + " x " + c.height);
        resetProgram();
        runWith([&] {
            queueTyping(IDC_PROB_ONE, c.probOne);
            queueTyping(IDC_WIDTH, c.width);
            queueTyping(IDC_HEIGHT, c.height);
            queueCommand(IDC_RANDOM);
        });
        EXPECT_EQ(programState.state.width, c.expectedWidth) << c.probOne;
        EXPECT_EQ(programState.state.height, c.expectedHeight) << c.probOne;
        for (char digit : std::string("01"))
            EXPECT_EQ(rows.find(digit) != std::string::npos, std::string(c.expectedDigits).find(digit) != std::string::npos)
                << c.probOne << " digit " << digit;
        EXPECT_FALSE(programState.state.running);
        EXPECT_EQ(field(IDC_PROB_ONE), c.probOne);
    }
}

TEST_F(ControlDialog, ProbabilityFieldsReadADecimalCommaAsThePoint)
{
    struct Case {
        const char* typed;
        float value;
    } cases[] = {
        {"0,7", 0.7f},      {",25", 0.25f},    {"-0,5", -0.5f},   {" 2,5e-1", 0.25f},
        // Only the first comma, and none after a point: the rest reads as before.
        {"1,5,3", 1.5f},    {"0.5,3", 0.5f},   {"0.7", 0.7f},     {"abc,5", 0.0f},
        {"7,", 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        resetProgram();
        runWith([&] {
            queueTyping(IDC_PROB_ONE, c.typed);
            queueTyping(IDC_PROB_BELIEF, c.typed);
            queueCommand(IDC_START);
            queueCommand(IDC_STOP);
        });
        // The values are floats, so each is compared with a float literal such as 0.7f rather than
        // the double 0.7.
        EXPECT_EQ(programState.state.probOne, c.value);
        EXPECT_EQ(programState.state.probBelief, c.value);
        EXPECT_EQ(field(IDC_PROB_ONE), c.typed);
        EXPECT_EQ(field(IDC_PROB_BELIEF), c.typed);
    }
    // The size fields read no comma as a point: "3,9" is 3.
    resetProgram();
    runWith([] {
        queueTyping(IDC_WIDTH, "3,9");
        queueCommand(IDC_RANDOM);
    });
    EXPECT_EQ(programState.state.width, 3u);
}

TEST_F(ControlDialog, FieldsAreReadUpToTheir49thCharacter)
{
    // 47 zeros and 30 make 49 characters and read as 30; with one zero more the 50th character is
    // lost and the text reads as 3.
    const std::pair<std::string, std::uint32_t> cases[] = {
        {std::string(47, '0') + "30", 30}, {std::string(48, '0') + "30", 3}};
    for (const auto& [text, expectedWidth] : cases) {
        SCOPED_TRACE(std::to_string(text.size()) + " characters");
        resetProgram();
        runWith([&] {
            queueTyping(IDC_WIDTH, text);
            queueCommand(IDC_RANDOM);
        });
        EXPECT_EQ(programState.state.width, expectedWidth) << text.size() << " characters";
    }
}

TEST_F(ControlDialog, RefusedSizesChangeNothing)
{
    // Empty or non-numeric text, 0, a sign, a side above 131077, 5000 x 5000, an overflowing
    // number and a height whose sign is apart from its digits are all refused.
    const std::pair<const char*, const char*> refused[] = {
        {"", "20"}, {"abc", "20"}, {"0", "20"}, {"-5", "20"}, {"131078", "1"},
        {"5000", "5000"}, {"99999999999", "1"}, {"20", "- 3"}};
    for (const auto& [width, height] : refused) {
        for (unsigned command : {IDC_START, IDC_RANDOM}) {
            SCOPED_TRACE(std::string(width) + " x " + height + ", command " + std::to_string(command));
            resetProgram();
            runWith([&] {
                // The marked cell and the valid 0.9 let the checks show that neither the lattice
                // nor probOne changed when the size was refused.
                programState.state.cells[1][2] = 1;
                queueTyping(IDC_PROB_ONE, "0.9");
                queueTyping(IDC_WIDTH, width);
                queueTyping(IDC_HEIGHT, height);
                queueCommand(command);
            });
            const std::string label = std::string(width) + " x " + height;
            ASSERT_EQ(nullPlatform().messageBoxes.size(), 1u) << label;
            const NullMessageBox& box = nullPlatform().messageBoxes[0];
            EXPECT_EQ(box.text, "Nieprawidlowy rozmiar sieci");
            EXPECT_EQ(box.caption, "Parametry");
            EXPECT_EQ(box.icon, MessageIcon::Error);
            EXPECT_FALSE(programState.state.running) << label;
            EXPECT_EQ(programState.state.probOne, 0.5f) << label;
            EXPECT_EQ(programState.state.enteredWidth, 20) << label;
            EXPECT_EQ(programState.state.enteredHeight, 20) << label;
            EXPECT_EQ(programState.state.width, 20u) << label;
            // The marked cell (1, 2) is still the first 1, at (19 - 2) x 21 + 1 = 358.
            EXPECT_EQ(rows.find('1'), std::size_t((19 - 2) * 21 + 1)) << label;
            EXPECT_EQ(programState.randomState, 1u) << label;
            EXPECT_EQ(field(IDC_WIDTH), width);
        }
    }
}

TEST_F(ControlDialog, ResetWhileRunningClearsAndCountsAgain)
{
    int countAfterReset = -1;
    runProgram([&](long emptyPolls) {
        // Advancing the counter by 10000 at each poll lets a step fall due at every poll.
        nullPlatform().counter += 10000;
        if (emptyPolls == 1) {
            queueCommand(IDC_RANDOM);
            queueCommand(IDC_START);
        } else if (emptyPolls == 30) {
            queueCommand(IDC_RESET);
        } else if (emptyPolls == 31) {
            countAfterReset = programState.state.stepCount;
            rows = stateRows();
        }
        return emptyPolls < 40;
    });
    // By poll 31 Reset has zeroed the count and the lattice yet left the program running, so polls
    // up to 40 must add at least 8 steps.
    EXPECT_EQ(countAfterReset, 0);
    EXPECT_EQ(rows, uniformRows(20, 20, '0'));
    EXPECT_TRUE(programState.state.running);
    EXPECT_GE(programState.state.stepCount, 8);
}

TEST_F(ControlDialog, StopThenStartResumesTheCount)
{
    int countWhenStopped = -1;
    runProgram([&](long emptyPolls) {
        nullPlatform().counter += 10000;
        if (emptyPolls == 1)
            queueCommand(IDC_START);
        else if (emptyPolls == 10)
            queueCommand(IDC_STOP);
        else if (emptyPolls == 20)
            countWhenStopped = programState.state.stepCount;
        else if (emptyPolls == 21)
            queueCommand(IDC_START);
        return emptyPolls < 25;
    });
    // A step at every poll from the one after Start to the one that queues
    // Stop; after the second Start, one step at each of the polls 22 to 25.
    EXPECT_EQ(countWhenStopped, 9);
    EXPECT_EQ(programState.state.stepCount, 9 + 4);
}

TEST_F(ControlDialog, FasterAndSlowerChangeTheIntervalInSinglePrecision)
{
    // The cases fit an interval starting at 0.005 that Slower raises and Faster lowers by 0.01,
    // Faster going no lower than -0.005: three Slowers give 0.005 + 3 x 0.01 = 0.035.
    struct Case {
        std::vector<unsigned> presses;
        float expected;
    } cases[] = {
        {{IDC_FASTER}, -0.005f},
        {{IDC_FASTER, IDC_FASTER}, -0.005f},
        {{IDC_FASTER, IDC_SLOWER}, 0.005f},
        {{IDC_SLOWER, IDC_SLOWER, IDC_SLOWER}, static_cast<float>(0.035)},
        {{IDC_SLOWER}, static_cast<float>(0.015)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.presses.size()) + " presses, the first " + std::to_string(c.presses[0]));
        resetProgram();
        runWith([&] {
            for (unsigned press : c.presses)
                queueCommand(press);
        });
        EXPECT_EQ(programState.state.stepInterval, c.expected) << c.presses.size() << " presses";
    }
}

TEST_F(ControlDialog, KeysCloseBoxAndFieldNotificationsChangeNothing)
{
    // Escape, Enter in a field, the command numbers 2, 1, 1003, 999 and 1019, and typing in the
    // step-count field must not start, step, close the dialog or open a box or chooser.
    runWith([] {
        queueMessage({NullMessage::Kind::Escape});
        queueMessage({NullMessage::Kind::EnterInField});
        queueCommand(2);
        queueCommand(1);
        queueCommand(1003);
        queueCommand(999);
        queueCommand(1019);
        queueTyping(IDC_STEP_COUNT, "77");
    });
    EXPECT_TRUE(dialogOpen);
    EXPECT_FALSE(programState.state.running);
    EXPECT_EQ(programState.state.stepCount, 0);
    EXPECT_EQ(rows, uniformRows(20, 20, '0'));
    EXPECT_TRUE(nullPlatform().messageBoxes.empty());
    EXPECT_TRUE(nullPlatform().chooserCalls.empty());
}

}  // namespace

namespace {

// Fields read and show numbers as the "C" locale does under any process
// locale, here one whose decimal separator is a comma.
class ControlDialogInCommaLocale : public ControlDialog {
protected:
    // The locale is set after the base SetUp; the assertion stops the test where the system lacks
    // it.
    void SetUp() override
    {
        ControlDialog::SetUp();
        ASSERT_NE(std::setlocale(LC_ALL, "pl_PL.UTF-8"), nullptr) << "scripts/install-deps.sh makes this locale";
    }
    void TearDown() override
    {
        // Restoring the "C" locale before the base TearDown keeps the comma locale from reaching
        // later tests.
        std::setlocale(LC_ALL, "C");
        ControlDialog::TearDown();
    }
};

TEST_F(ControlDialogInCommaLocale, NumbersKeepTheDecimalPoint)
{
    std::string shownProbability;
    runWith([&] {
        // Read before any typing: the initial probability is shown with a point although the
        // locale's separator is a comma.
        shownProbability = field(IDC_PROB_ONE);
        queueTyping(IDC_PROB_ONE, "0.75");
        queueTyping(IDC_PROB_BELIEF, "0,5");
        queueCommand(IDC_START);
        queueCommand(IDC_STOP);
    });
    EXPECT_EQ(shownProbability, "0.50");
    EXPECT_EQ(field(IDC_PROB_BELIEF), "0,5");
    EXPECT_EQ(programState.state.probOne, 0.75f);
    EXPECT_EQ(programState.state.probBelief, 0.5f);
}

}  // namespace
