#pragma once

// While a watch lives, SIGINT and SIGTERM ask the batch to stop instead of
// ending the process: the first one is noted for the runs to see, and they
// stop at their next look; a second one ends the process at once, as the
// signal does by default. The handlers before the watch come back after it.
// One watch at a time.
class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
};

// Whether a signal asked to stop since the watch began.
bool stopRequested();

// Asks the runs to stop as a noted SIGINT does, for a caller that learns of
// an interruption its own way (the Python module, whose interpreter takes
// Ctrl-C itself); forgetStopRequest lets later runs go on.
void requestStop();
void forgetStopRequest();

// The exit code of a process that stopped for the signal that was noted, as
// a shell gives it (130 for SIGINT, 143 for SIGTERM); 0 when none was.
int interruptedExitCode();
