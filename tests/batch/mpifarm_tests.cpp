#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/mpifarm.h"

namespace {

// A process on its own: its threads share the runs, and the results reach the
// sink in index order, each as soon as every one before it is done.
TEST(MpiFarm, AloneSinksEachResultOnceInIndexOrderAsSoonAsItsTurnComes)
{
    constexpr std::uint64_t kRuns = 8;
    std::mutex mutex;
    std::condition_variable sunk;
    std::vector<std::uint64_t> order;
    std::vector<std::string> results;
    bool lastSawTheFirstSunk = false;

    const RunWork work = [&](std::uint64_t index) {
        if (index == kRuns - 1) {
            // The last run ends only once the first ones are out (or after a
            // while, and then says it did not see them).
            std::unique_lock<std::mutex> lock(mutex);
            lastSawTheFirstSunk =
                sunk.wait_for(lock, std::chrono::seconds(10), [&] { return order.size() >= kRuns - 3; });
        } else {
            // Earlier runs take longer, so that they end out of order.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * (kRuns - index)));
        }
        return "run " + std::to_string(index);
    };
    const ResultSink sink = [&](std::uint64_t index, const std::string& result) {
        const std::lock_guard<std::mutex> lock(mutex);
        order.push_back(index);
        results.push_back(result);
        sunk.notify_all();
    };
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        order.clear();
        results.clear();
        lastSawTheFirstSunk = false;
        farmRuns(kRuns, threads, work, sink);
        ASSERT_EQ(order.size(), kRuns);
        for (std::uint64_t k = 0; k < kRuns; ++k) {
            EXPECT_EQ(order[k], k);
            EXPECT_EQ(results[k], "run " + std::to_string(k));
        }
        EXPECT_TRUE(lastSawTheFirstSunk);
    }
}

}  // namespace
