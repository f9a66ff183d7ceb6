#pragma once
// Runs the whole program on the headless platform.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "display/fontmanager.h"
#include "lattice_helpers.h"
#include "platform/null/null_platform.h"
#include "resources/resource.h"
#include "shell/controldialog.h"
#include "shell/mainwindow.h"
#include "shell/program.h"
#include "shell/programstate.h"

// Back to a fresh process on a fresh machine.
inline void resetProgram()
{
    resetNullPlatform();
    destroyLattice(programState.state.cells);
    programState = ProgramState{};
}

// The program's lattice as rows of digits.
inline std::string stateRows() { return rowsOf(programState.state.cells, programState.state.width, programState.state.height); }
inline bool stateLatticeIsSound() { return latticeIsSound(programState.state.cells, programState.state.width, programState.state.height); }

// Runs the program from start-up to its exit code. `script` is called at
// every poll that finds the queue empty, with the number of such polls so
// far; the main window is closed at the first poll for which it returns false.
inline int runProgram(const std::function<bool(long emptyPolls)>& script)
{
    bool closing = false;
    nullPlatform().onIdle = [&] {
        if (!closing && !script(nullPlatform().idlePolls)) {
            closing = true;
            queueClose();
        }
    };
    return vellomarMain(1);
}

inline std::string field(int id) { return nullPlatform().dialogItems[id]; }

// The user confirms `path` in every chooser; an empty path cancels.
inline void answerChoosers(const std::string& path)
{
    nullPlatform().chooser = [path](FileDialogRecord& record) {
        if (path.empty())
            return false;
        std::strncpy(record.file, path.c_str(), record.maxFile - 1);
        return true;
    };
}

// Runs the program on the headless counter at 10 ms an empty poll: at the
// first poll the size `side` x `side` filled at random, then `more` (further
// commands), the steps per frame and Start; `atPoll` runs at every later
// poll and says whether to go on.
inline void runFromRandom(std::uint32_t side, const char* stepsPerFrame, const std::function<void()>& more,
                          const std::function<bool(long poll)>& atPoll)
{
    runProgram([&](long emptyPolls) {
        nullPlatform().counter += 10000;
        if (emptyPolls == 1) {
            queueTyping(IDC_WIDTH, std::to_string(side));
            queueTyping(IDC_HEIGHT, std::to_string(side));
            queueCommand(IDC_RANDOM);
            more();
            queueTyping(IDC_STEPS_PER_FRAME, stepsPerFrame);
            queueCommand(IDC_START);
            return true;
        }
        return atPoll(emptyPolls);
    });
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { resetProgram(); }
    void TearDown() override { resetProgram(); }
};
