/*
 * Shares indexed runs among threads and hands their results on in index order. runAlone makes the
 * calling thread one worker beside threads - 1 helpers. Each worker takes indices from a shared
 * IndexSource and passes results to an OrderedSink, which holds early ones until all lower indices
 * arrive.
 */
#include "batch/threadfarm.h"

#include <system_error>
#include <utility>

#include "batch/interruption.h"

void OrderedSink::complete(std::uint64_t index, std::string result)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.emplace(index, std::move(result));
    // Runs with the lock held, so the sink is called by one thread at a time. If 2 and 1 arrive
    // before 0, both wait, then all three go out in order.
    while (!waiting_.empty() && waiting_.begin()->first == next_) {
        sink_(next_, waiting_.begin()->second);
        waiting_.erase(waiting_.begin());
        ++next_;
    }
}

std::vector<std::thread> startThreads(unsigned count, const std::function<void()>& body)
{
    std::vector<std::thread> started;
    for (unsigned t = 0; t < count; ++t) {
        try {
            // Stops at the first thread that fails to start.
            started.emplace_back(body);
        } catch (const std::system_error&) {
            break;
        }
    }
    return started;
}

void joinAll(std::vector<std::thread>& threads)
{
    for (std::thread& thread : threads)
        thread.join();
}

void runIndices(IndexSource& indices, const RunWork& work, OrderedSink& sink)
{
    // A stop is checked before each take, so a run under way finishes.
    for (std::uint64_t index; !stopRequested() && indices.take(index);)
        sink.complete(index, work(index));
}

void runAlone(std::uint64_t count, unsigned threads, const RunWork& work, OrderedSink& sink)
{
    IndexSource indices(count);
    const auto body = [&] { runIndices(indices, work, sink); };
    // Expects threads to be at least 1.
    std::vector<std::thread> helpers = startThreads(threads - 1, body);
    body();
    joinAll(helpers);
}
