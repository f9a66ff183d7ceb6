/*
 * Lets Ctrl-C reach work that runs with the GIL released. interruptNoted briefly retakes the GIL
 * to poll and sets the runner's stop request, runWatched polls from the calling thread while work
 * runs on a worker, and raiseIfStopped must follow, with the GIL held, to clear the request and
 * raise.
 */
#include "python/interrupt.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <pybind11/pybind11.h>

#include "batch/interruption.h"

namespace py = pybind11;

namespace {

// How often a watching thread asks for signals: well within the fraction of
// a second in which Ctrl-C must stop the work.
constexpr std::chrono::milliseconds kLookEvery{20};

}  // namespace

bool interruptNoted()
{
    const py::gil_scoped_acquire gil;
    if (PyErr_Occurred() || PyErr_CheckSignals() != 0) {
        requestStop();
        return true;
    }
    return false;
}

void runWatched(const std::function<void()>& work)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr failure;
    {
        const py::gil_scoped_release released;
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                // Kept to rethrow on the calling thread after join, since an exception escaping a
                // std::thread ends the process.
                failure = std::current_exception();
            }
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
            ended.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        bool stopping = false;
        while (!ended.wait_for(lock, kLookEvery, [&] { return done; })) {
            // After one stop request, looks cease; the loop only waits for work to end.
            if (stopping)
                continue;
            // The mutex is released while taking the GIL, so the worker can set done meanwhile.
            lock.unlock();
            stopping = interruptNoted();
            lock.lock();
        }
        lock.unlock();
        worker.join();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void raiseIfStopped(bool stopped)
{
    if (!stopped)
        return;
    forgetStopRequest();
    // An exception already set, such as the one PyErr_CheckSignals raised, is kept.
    if (!PyErr_Occurred())
        PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
}
