#pragma once
#include <functional>

// Ctrl-C for work done with the GIL released. The interpreter notes a signal
// (or _thread.interrupt_main) and raises KeyboardInterrupt only when its
// main thread asks with the GIL held; the runs look at the batch runner's
// stop request (interruption.h), which these functions set when it does.

// Called without the GIL between two chunks of a run: takes the GIL and asks
// the interpreter for a pending signal; when one raised, requests the stop
// and returns true (the exception stays pending for raiseIfStopped).
bool interruptNoted();

// Runs work on a thread of its own while this thread, the GIL released,
// asks for signals every few milliseconds and requests the stop when one
// raised; returns once work has ended. An exception of work is raised here.
void runWatched(const std::function<void()>& work);

// With the GIL, after work that ended early because of a stop request:
// forgets the request and raises the pending exception, KeyboardInterrupt
// when none is pending (a stop requested for other work of the process).
void raiseIfStopped(bool stopped);
