// A long run of the whole program mixing steps with everything a user can do.
#include <malloc.h>

#include <random>

#include "program_fixture.h"
#include "temp_folder.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count: its allocator does not keep malloc's statistics.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
// Bytes currently allocated, as the sanitizer's allocator counts them.
static std::size_t allocatedBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
// Bytes in use in malloc's heap, as mallinfo2 reports them.
static std::size_t allocatedBytes() { return mallinfo2().uordblks; }
#endif

namespace {

// Steps to run in total, counted across Resets.
constexpr long kSteps = 1000000;

TEST(Soak, MillionStepsWithClicksResizesFillsResetsSavesOpensAndThePlot)
{
    resetProgram();
    // Without a GL context the frames cost nothing, and the run stays on the program's logic.
    nullPlatform().refuseGlContext = true;
    TempFolder folder;
    const std::string path = folder.file("soak.spn");
    // Every chooser gets the one path. copy writes no terminator, so it is set by hand after at
    // most maxFile - 1 characters.
    nullPlatform().chooser = [&](FileDialogRecord& record) {
        path.copy(record.file, record.maxFile - 1);
        record.file[std::min<std::size_t>(path.size(), record.maxFile - 1)] = '\0';
        return true;
    };

    // A fixed seed makes every run pick the same actions.
    std::mt19937 choices(12345);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(choices); };
    long stepsBefore = 0;  // steps counted before the last Reset
    std::vector<std::size_t> warmMemory;
    bool sound = true;
    // The plot's newest sample stays that of the lattice as it is, whatever came between.
    int inexactSamples = 0;
    // Recounts the lattice as it is now and compares the result with the series' last sample; an
    // empty series counts as inexact.
    const auto sampleIsExact = [] {
        const ObservedSeries& series = programState.runRecord.series();
        const SimulationState& simulation = programState.state;
        const ObservedValues recount =
            observedValues(LatticeObservables(simulation.cells, simulation.width, simulation.height));
        return !series.empty() && series.onesFractions().back() == recount.onesFraction &&
               series.activeBonds().back() == recount.activeBonds;
    };

    const int exitCode = runProgram([&](long emptyPolls) {
        NullPlatform& platform = nullPlatform();
        // The platform's logs are cleared at every poll, so they do not grow over a million polls
        // and show up as memory growth.
        platform.calls.clear();
        platform.messageBoxes.clear();
        platform.chooserCalls.clear();
        // Set at every poll so that, while running, a step comes at every idle pass.
        programState.state.stepInterval = -1.0f;
        if (emptyPolls == 1) {
            queueCommand(IDC_START);
            return true;
        }
        // Every 20000 polls: check the lattice and the plot, then refill at 40 by 40 so that each
        // memory reading is taken at the same size.
        if (emptyPolls % 20000 == 0) {
            sound = sound && stateLatticeIsSound();
            inexactSamples += sampleIsExact() ? 0 : 1;
            // A fixed lattice size before every measurement, so only growth shows.
            queueTyping(IDC_WIDTH, "40");
            queueTyping(IDC_HEIGHT, "40");
            queueCommand(IDC_RANDOM);
            // Memory is read only after a tenth of the steps, once the run is warm.
            if (stepsBefore + programState.state.stepCount > kSteps / 10)
                warmMemory.push_back(allocatedBytes());
            // Returning false once the total reaches kSteps closes the main window and ends the
            // run.
            return stepsBefore + programState.state.stepCount < kSteps;
        }
        // There are 1001 outcomes: 0 to 9 give a click, about 1%; 10 to 15 give one command each;
        // the rest just let steps run.
        const int action = pick(0, 1000);
        if (action < 10) {
            queueLeftPress(static_cast<std::uint32_t>(pick(0, 471)), static_cast<std::uint32_t>(pick(0, 445)));
            return true;
        }
        switch (action) {
        case 10:
            // Sizes from -2 to 45 include zero and negative entries.
            queueTyping(IDC_WIDTH, std::to_string(pick(-2, 45)));
            queueTyping(IDC_HEIGHT, std::to_string(pick(-2, 45)));
            // A probability from 0.0 to 1.0 in tenths.
            queueTyping(IDC_PROB_ONE, std::to_string(pick(0, 10) / 10.0));
            queueCommand(pick(0, 1) ? IDC_RANDOM : IDC_START);
            break;
        case 11:
            // The count so far is added before Reset, so the total carries on across resets.
            stepsBefore += programState.state.stepCount;
            queueCommand(IDC_RESET);
            break;
        case 12:
            queueCommand(IDC_SAVE);
            break;
        case 13:
            queueCommand(IDC_OPEN);
            break;
        case 14:
            queueCommand(IDC_STOP);
            queueCommand(IDC_START);
            break;
        case 15:
            queueCommand(IDC_PLOT);
            break;
        default:
            break;
        }
        return true;
    });

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(sound);
    EXPECT_EQ(inexactSamples, 0);
    EXPECT_GE(stepsBefore + programState.state.stepCount, kSteps);
    ASSERT_GE(warmMemory.size(), 5u);
    // The spread of the warm readings must stay under 64 KiB.
    const auto [least, most] = std::minmax_element(warmMemory.begin(), warmMemory.end());
    EXPECT_LT(*most - *least, 64u * 1024) << "memory grew once warm";
    // Saves and opens leave only the one file in the folder.
    EXPECT_EQ(folder.listing(), "soak.spn;");
}

}  // namespace
