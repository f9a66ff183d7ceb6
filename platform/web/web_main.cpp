// Web backend: the program's entry point. A page cannot spin, so the main
// loop runs one turn per animation frame; the turns stop while a message box
// is open, as the desktop loop waits behind a modal box.
#include <emscripten.h>

#include "platform/web/web_platform.h"

namespace {

void frame()
{
    if (webMessageBoxOpen())
        return;
    int exitCode = 0;
    if (!loopTurn(exitCode)) {
        shutDownProgram();
        emscripten_cancel_main_loop();
    }
}

}  // namespace

int main()
{
    int exitCode = 0;
    if (!startProgram(1, exitCode))
        return exitCode;
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
