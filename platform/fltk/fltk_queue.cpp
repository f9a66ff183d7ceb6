// FLTK backend: the message queue as the main loop polls it. A message is
// "FLTK has work waiting" (events, expired timeouts or windows to repaint);
// dispatching it lets FLTK handle all of that without waiting. Resting is
// FLTK's own wait, which handles whatever wakes it as dispatching would.
#include "platform/fltk/fltk_platform.h"

#include <FL/Fl.H>

#include "platform/backend_parts.h"

namespace {

PostedQuit quit;

}  // namespace

bool platformPeekMessage(PlatformMessage& message)
{
    message = PlatformMessage{};
    if (quit.fill(message)) {
        quit.posted = false;
        return true;
    }
    return Fl::ready() || Fl::damage();
}

// FLTK hands every key to the widget with the keyboard focus, and the dialog's
// own handling (Tab, Space, Enter, Escape) runs there when the dialog has it;
// nothing can be taken out of FLTK's dispatch before that.
bool platformIsDialogMessage(WindowHandle, PlatformMessage&) { return false; }

void platformDispatchMessage(PlatformMessage&) { Fl::check(); }

// The quit message comes before anything else that waits.
void platformPostQuit(int exitCode) { quit.post(exitCode); }

void platformWaitMessage(double seconds)
{
    if (quit.posted)
        return;
    if (seconds < 0) {
        Fl::wait();
        return;
    }
    // NOTE: the system wakes a timed wait a little late; ending it early by
    // more than that leaves the last stretch to the loop's polling.
    constexpr double kWakeEarly = 0.0005;
    if (seconds > kWakeEarly)
        Fl::wait(seconds - kWakeEarly);
}
