// Web backend: the program's entry point. A page cannot spin or block, so
// the browser runs the program's main loop one turn at a time (every waiting
// message, then the idle pass), and the rest the program asks for at the end
// of a turn decides when the next one comes: at once when it asks for none
// (running flat out, or between the slices of a long frame), after a timeout
// when a step will be due, at the next animation frame when it waits for a
// message only. The turns pause while a message box is open, as the desktop
// loop waits behind a modal box.
#include <emscripten.h>

#include <cmath>

#include "platform/web/web_platform.h"

namespace {

void scheduleNextTurn(double rest)
{
    if (rest < 0) {
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
        return;
    }
    const int milliseconds = static_cast<int>(std::floor(rest * 1000));
    if (milliseconds > 0)
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, milliseconds);
    else
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

void turn()
{
    if (webMessageBoxOpen()) {
        scheduleNextTurn(kWaitWithoutLimit);
        return;
    }
    int exitCode = 0;
    if (!loopTurn(exitCode)) {
        shutDownProgram();
        emscripten_cancel_main_loop();
        return;
    }
    scheduleNextTurn(webTakeRest());
}

}  // namespace

int main()
{
    int exitCode = 0;
    if (!startProgram(1, exitCode))
        return exitCode;
    emscripten_set_main_loop(turn, 0, false);
    return 0;
}
