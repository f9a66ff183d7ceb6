#pragma once
#include <signal.h>

// SIGINT and SIGTERM, the signals that ask a batch to stop, handed to one
// handler while a catch lives; the handlers before it come back after it.
// The interrupt watch below is one; the farm of an MPI job has its own
// (farmwatch.h).
class StopSignalCatch {
public:
    StopSignalCatch(void (*handler)(int), int flags);
    ~StopSignalCatch();
    StopSignalCatch(const StopSignalCatch&) = delete;
    StopSignalCatch& operator=(const StopSignalCatch&) = delete;

private:
    struct sigaction before_[2] {};
};

// While a watch lives, SIGINT and SIGTERM ask the batch to stop instead of
// ending the process: the first one is noted for the runs to see, and they
// stop at their next look; a second one ends the process at once, as the
// signal does by default. The handlers before the watch come back after it.
// One watch at a time.
class InterruptWatch {
public:
    InterruptWatch();

private:
    StopSignalCatch catch_;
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
