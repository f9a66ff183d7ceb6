// Web backend: the program's entry point. A page cannot spin or block, so
// the browser runs the program's main loop one turn at a time (every waiting
// message, then the idle pass), and the rest the program asks for at the end
// of a turn decides when the next one comes: at once when it asks for none
// (running flat out, or between the slices of a long frame), after a timeout
// when a step will be due. When it waits for a message only (stopped), and
// while a message box is open, as the desktop loop waits behind a modal box,
// the loop is paused: the page asks the browser for nothing until an event
// of the page wakes it.
#include <emscripten.h>

#include <cmath>

#include "platform/web/web_platform.h"

namespace {

bool resting = false;

void restUntilWoken()
{
    // The turn after waking comes at once.
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    emscripten_pause_main_loop();
    resting = true;
}

void scheduleNextTurn(double rest)
{
    if (rest < 0) {
        restUntilWoken();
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
        restUntilWoken();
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

void webWake()
{
    if (!resting)
        return;
    resting = false;
    emscripten_resume_main_loop();
}

// Called by the page when its message box closes.
extern "C" EMSCRIPTEN_KEEPALIVE void vellomarWake() { webWake(); }

int main()
{
    int exitCode = 0;
    if (!startProgram(1, exitCode))
        return exitCode;
    emscripten_set_main_loop(turn, 0, false);
    return 0;
}
