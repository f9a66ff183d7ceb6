/*
 * Runs the farm's protocol on one rank. farmOverLink picks runAlone for a job of one rank, a
 * Leader on rank 0 and a Worker elsewhere. The leader runs indices on its own threads while its
 * main thread serves the workers: each hello is answered with up to that many indices, each result
 * is sunk and answered with one more index or none, and each message refreshes the sender's
 * RankWatch. Workers run indices on helper threads, and their main thread sends the results back
 * one at a time, waiting for the leader's answer after each. Both sides poll without blocking, and
 * a silent peer or a stop signal ends the rank through settings.end.
 */
#include "batch/farmprotocol.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "batch/threadfarm.h"

namespace {

// Between two looks for messages: a blocking receive would spin on a core
// that the runs need.
constexpr auto kPollPause = std::chrono::microseconds(500);

// settings.end is not meant to return; abort keeps the [[noreturn]] promise if it does.
[[noreturn]] void endRank(const FarmSettings& settings, FarmEnd end)
{
    settings.end(end);
    std::abort();
}

// What the leader keeps of a worker beside its watch.
struct WorkerState {
    // Indices handed out and not yet returned; the worker is done when its
    // last one is answered by none.
    std::uint64_t running = 0;
    bool done = false;
};

class Leader {
public:
    Leader(FarmLink& link, std::uint64_t count, unsigned threads, const RunWork& work, OrderedSink& sink,
           const FarmSettings& settings)
        : link_(link), indices_(count), threads_(threads), work_(work), sink_(sink), settings_(settings),
          workers_(static_cast<std::size_t>(link.size())), watches_(new RankWatch[workers_.size()]),
          published_(watches_.get(), link.size(), clock_)
    {
        // Rank 0 is the leader itself and never says hello, so it starts done. Every worker starts
        // owing and heard now, so its silence counts from construction.
        workers_[0].done = true;
        const std::int64_t now = clock_.look();
        for (std::size_t rank = 1; rank < workers_.size(); ++rank) {
            watches_[rank].lastHeardMs = now;
            watches_[rank].owing = true;
        }
    }

    void run()
    {
        // The leader's own threads take indices from the same IndexSource as handOut, so the work
        // is split as ranks free up. The helpers are joined on both paths because they use this
        // Leader's members.
        std::vector<std::thread> helpers = startThreads(threads_, [this] { runIndices(indices_, work_, sink_); });
        try {
            serve();
        } catch (...) {
            joinAll(helpers);
            throw;
        }
        joinAll(helpers);
    }

private:
    void serve()
    {
        FarmMessage message;
        while (!allDone()) {
            // The running clock is advanced once per round, and every time below uses this look.
            clock_.look();
            if (settings_.stopSignal())
                checkAfterSignal();
            // With no message waiting, a rank silent past silenceLimitMs ends the job; otherwise
            // the leader sleeps for kPollPause.
            if (!link_.poll(kAnyRank, message)) {
                if (const int rank = silentRank(settings_.times.silenceLimitMs))
                    endWith({FarmEndKind::RankSilent, rank});
                std::this_thread::sleep_for(kPollPause);
                continue;
            }
            const int rank = message.source;
            // Any message counts as a sign of life; kAlive needs nothing more and falls to
            // default.
            watches_[rank].lastHeardMs = clock_.atLastLook();
            const std::vector<char>& bytes = message.bytes;
            switch (message.tag) {
            case kHello: {
                std::uint32_t slots = 0;
                std::memcpy(&slots, bytes.data(), sizeof slots);
                handOut(rank, slots);
                break;
            }
            // A result is its index in the first 8 bytes and the run's bytes after them; it is
            // answered with at most one new index.
            case kResult: {
                std::uint64_t index = 0;
                std::memcpy(&index, bytes.data(), sizeof index);
                --workers_[rank].running;
                sink_.complete(index, std::string(bytes.begin() + sizeof index, bytes.end()));
                handOut(rank, 1);
                break;
            }
            case kStopping:
                watches_[rank].stopping = true;
                break;
            default:
                break;
            }
        }
    }

    int silentRank(std::int64_t silenceMs) const
    {
        return ::silentRank(watches_.get(), link_.size(), clock_.atLastLook(), silenceMs);
    }

    // Sends up to `wanted` indices; an answer with fewer closes that many of
    // the worker's threads.
    void handOut(int rank, std::uint32_t wanted)
    {
        // With 2 indices left, a hello for 4 gets both (running 2, not done). The first result
        // gets none (running 1, still owing). The last result gets none with running 0, so the
        // worker is done and no longer owing. The message is sent even when empty, because the
        // worker waits for it.
        std::vector<std::uint64_t> given;
        for (std::uint64_t index; given.size() < wanted && indices_.take(index);)
            given.push_back(index);
        WorkerState& worker = workers_[static_cast<std::size_t>(rank)];
        worker.running += given.size();
        worker.done = worker.running == 0 && given.size() < wanted;
        watches_[rank].owing = !worker.done;
        link_.send(rank, kIndices, given.data(), given.size() * sizeof(std::uint64_t));
    }

    bool allDone() const
    {
        for (const WorkerState& worker : workers_)
            if (!worker.done)
                return false;
        return true;
    }

    // Told to stop while no rank was silent: the others say they were told
    // too, or fall silent for good.
    void checkAfterSignal()
    {
        // stopSeenMs_ uses the plain monotonic clock, so stoppingWaitMs counts wall time from the
        // first round that saw the signal.
        if (stopSeenMs_ == 0)
            stopSeenMs_ = nowMs();
        // Past the shorter silenceOfTheDeadMs, a silent rank is taken to be the one whose death
        // made the launcher send the signal.
        if (const int rank = silentRank(settings_.times.silenceOfTheDeadMs))
            endWith({FarmEndKind::RankDied, rank});
        bool allStopping = true;
        // A rank that owes nothing counts as stopping.
        for (std::size_t rank = 1; rank < workers_.size(); ++rank)
            allStopping = allStopping && (!watches_[rank].owing || watches_[rank].stopping);
        if (allStopping || nowMs() - stopSeenMs_ > settings_.times.stoppingWaitMs)
            endWith({FarmEndKind::Stopped, settings_.stopSignal()});
    }

    // Ends once no result is being sunk.
    [[noreturn]] void endWith(FarmEnd end)
    {
        // Holding the sink's lock lets a result that is being written finish first and keeps any
        // other from starting.
        const std::lock_guard<std::mutex> lock(sink_.mutex());
        endRank(settings_, end);
    }

    FarmLink& link_;
    RunningClock clock_;
    IndexSource indices_;
    const unsigned threads_;
    const RunWork& work_;
    OrderedSink& sink_;
    const FarmSettings& settings_;
    std::vector<WorkerState> workers_;
    std::unique_ptr<RankWatch[]> watches_;
    // Declared after clock_ and watches_, so both exist when it publishes them to the signal
    // handler, and it is destroyed before them.
    const PublishedWatches published_;
    std::int64_t stopSeenMs_ = 0;
};

// A worker: its threads run the indices the leader sends, and its main
// thread, the only one that talks to the link, carries results back.
class Worker {
public:
    Worker(FarmLink& link, unsigned threads, const RunWork& work, const FarmSettings& settings)
        : link_(link), threads_(threads), work_(work), settings_(settings)
    {
    }

    void run()
    {
        // Hello carries the thread count; the leader's first answer may bring fewer indices.
        const std::uint32_t slots = threads_;
        link_.send(0, kHello, &slots, sizeof slots);
        receiveIndices();
        // No more helpers than indices received: 8 threads and 3 indices start 3 helpers, which
        // then also run every later index.
        const unsigned busy = static_cast<unsigned>(std::min<std::uint64_t>(threads_, open_));
        std::vector<std::thread> helpers = startThreads(busy, [this] { compute(); });
        try {
            while (open_ > 0)
                carryResults();
        } catch (...) {
            finish(helpers);
            throw;
        }
        finish(helpers);
    }

private:
    // finished_ is set under the lock, so a helper cannot miss the notification between its check
    // and its wait.
    void finish(std::vector<std::thread>& helpers)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        joinAll(helpers);
    }

    void compute()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return finished_ || !todo_.empty(); });
            // Helpers return only when finished and nothing is queued, so queued indices still run
            // after finish is called.
            if (todo_.empty())
                return;
            const std::uint64_t index = todo_.front();
            todo_.pop_front();
            // The run itself happens unlocked, so other helpers and the main thread can take and
            // queue work meanwhile.
            lock.unlock();
            std::string result = work_(index);
            lock.lock();
            done_.emplace_back(index, std::move(result));
            resultReady_.notify_one();
        }
    }

    void carryResults()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits at most alivePeriodMs; waking with no result sends kAlive, so a long run does not
        // look like a lost rank.
        resultReady_.wait_for(lock, std::chrono::milliseconds(settings_.times.alivePeriodMs),
                              [this] { return !done_.empty() || settings_.stopSignal(); });
        if (const int signal = settings_.stopSignal()) {
            lock.unlock();
            endOnSignal(signal);
        }
        if (done_.empty()) {
            lock.unlock();
            link_.send(0, kAlive, nullptr, 0);
            return;
        }
        std::pair<std::uint64_t, std::string> result = std::move(done_.front());
        done_.pop_front();
        lock.unlock();
        // The index is copied in native byte order, as the leader reads it back with memcpy.
        std::string message(sizeof result.first, '\0');
        std::memcpy(&message[0], &result.first, sizeof result.first);
        message += result.second;
        link_.send(0, kResult, message.data(), message.size());
        // open_ is changed only on this main thread; each result is followed by a wait for the
        // leader's answer of one index or none.
        --open_;
        receiveIndices();
    }

    // Tells the leader that this rank was stopped too, not lost, before it
    // ends.
    [[noreturn]] void endOnSignal(int signal)
    {
        link_.send(0, kStopping, nullptr, 0);
        endRank(settings_, {FarmEndKind::WorkerStopped, signal});
    }

    // The leader's answer; a leader that stays silent is gone, and its
    // launcher ends the job.
    void receiveIndices()
    {
        FarmMessage message;
        RunningClock clock;
        // A RunningClock of its own caps each pause between looks at kLongestLookGapMs, so a
        // suspended job does not count as the leader's silence.
        while (!link_.poll(0, message)) {
            if (const int signal = settings_.stopSignal())
                endOnSignal(signal);
            if (clock.look() > settings_.times.silenceLimitMs)
                endRank(settings_, {FarmEndKind::LeaderSilent, 0});
            std::this_thread::sleep_for(kPollPause);
        }
        const std::vector<char>& bytes = message.bytes;
        // An answer of none is an empty message and adds no work.
        const std::size_t count = bytes.size() / sizeof(std::uint64_t);
        open_ += count;
        const std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t index = 0;
            std::memcpy(&index, bytes.data() + i * sizeof index, sizeof index);
            todo_.push_back(index);
        }
        wake_.notify_all();
    }

    FarmLink& link_;
    const unsigned threads_;
    const RunWork& work_;
    const FarmSettings& settings_;
    // Indices received and not yet carried back.
    std::uint64_t open_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable resultReady_;
    std::deque<std::uint64_t> todo_;
    std::deque<std::pair<std::uint64_t, std::string>> done_;
    bool finished_ = false;
};

}  // namespace

int shareLeaderVerdict(FarmLink& link, int verdict)
{
    // The verdict travels as its raw bytes, and each rank gets back the leader's value.
    std::string bytes(sizeof verdict, '\0');
    std::memcpy(&bytes[0], &verdict, sizeof verdict);
    link.shareFromLeader(bytes);
    std::memcpy(&verdict, bytes.data(), sizeof verdict);
    return verdict;
}

void farmOverLink(FarmLink& link, std::uint64_t count, unsigned threads, const RunWork& work, const ResultSink& sink,
                  const FarmSettings& settings)
{
    OrderedSink ordered(sink);
    // A job of one rank needs no protocol; otherwise the rank number decides the role.
    if (link.size() == 1)
        runAlone(count, threads, work, ordered);
    else if (link.rank() == 0)
        Leader(link, count, threads, work, ordered, settings).run();
    else
        Worker(link, threads, work, settings).run();
}
