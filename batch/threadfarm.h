#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/mpifarm.h"

// The runs of one process shared among its threads, and their results handed
// on in index order: the whole farm of a process on its own, and each rank's
// part of an MPI job.

// Hands results to the sink in index order.
class OrderedSink {
public:
    explicit OrderedSink(const ResultSink& sink) : sink_(sink) {}

    void complete(std::uint64_t index, std::string result);
    // Held while the process ends, so that no result is cut.
    std::mutex& mutex() { return mutex_; }

private:
    const ResultSink& sink_;
    std::mutex mutex_;
    std::map<std::uint64_t, std::string> waiting_;
    std::uint64_t next_ = 0;
};

// The indices not yet handed out.
class IndexSource {
public:
    explicit IndexSource(std::uint64_t count) : count_(count) {}
    bool take(std::uint64_t& index)
    {
        index = next_++;
        return index < count_;
    }

private:
    const std::uint64_t count_;
    std::atomic<std::uint64_t> next_{0};
};

// Starts up to `count` threads running body; fewer when the system has no
// more to give.
std::vector<std::thread> startThreads(unsigned count, const std::function<void()>& body);
void joinAll(std::vector<std::thread>& threads);

// Runs indices, on one thread, until none is left or a stop is requested
// (see interruption.h).
void runIndices(IndexSource& indices, const RunWork& work, OrderedSink& sink);

// The process on its own: its threads take the indices in turn.
void runAlone(std::uint64_t count, unsigned threads, const RunWork& work, OrderedSink& sink);
