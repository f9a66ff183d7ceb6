#include "batch/mpifarm.h"

#include <mpi.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "batch/interruption.h"
#include "batch/launcher.h"
#include "batch/threadfarm.h"

namespace {

// Times in milliseconds of the monotonic clock, which a signal handler may read.
std::int64_t nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A worker that is busy still says so this often, so that the leader can
// tell a long run from a lost rank.
constexpr std::int64_t kAlivePeriodMs = 100;
// Silence after which a rank counts as lost: long enough for a loaded node
// or a slow network, short enough that a hung job ends the same afternoon.
constexpr std::int64_t kSilenceLimitMs = 10000;
// When the launcher ends a job because a rank died, it stops the others with
// SIGTERM (mpirun a second after the death, and SIGKILL a moment later): a
// rank silent for this long by then is the one that died. The others say
// that they were told to stop.
constexpr std::int64_t kSilenceOfTheDeadMs = 300;
// How long the leader, told to stop, waits for that word from every rank.
constexpr std::int64_t kStoppingWaitMs = 1000;
// Between two looks for messages: a blocking receive would spin on a core
// that the runs need.
constexpr auto kPollPause = std::chrono::microseconds(500);
// The most time that counts between two looks of a watcher. Longer, the
// watcher itself was not running (the whole job stopped and continued, by
// SIGSTOP and SIGCONT, Slurm's suspend or gang scheduling): the others were
// silent for as long through no fault of theirs.
constexpr std::int64_t kLongestLookGapMs = 1000;

// The time a watcher has been running, in milliseconds: the monotonic
// clock with every gap between two looks cut to kLongestLookGapMs.
class RunningClock {
public:
    RunningClock() : lastLookMs_(nowMs()) {}
    // Takes a look; returns the running time now.
    std::int64_t look()
    {
        const std::int64_t now = nowMs();
        runningMs_ += std::min(now - lastLookMs_, kLongestLookGapMs);
        lastLookMs_ = now;
        return runningMs_;
    }
    // The running time at the last look; a signal handler may read it.
    std::int64_t atLastLook() const { return runningMs_; }

private:
    std::int64_t lastLookMs_;
    std::atomic<std::int64_t> runningMs_{0};
};

// Messages from a worker to the leader: its number of threads (answered by
// up to that many indices), a result (answered by the next index or by
// none), a sign of life, and word that it was told to stop.
enum Tag : int { kHello = 1, kResult, kAlive, kStopping, kIndices };

volatile std::sig_atomic_t stopSignal = 0;

// What is said of a lost rank, after its number.
constexpr const char* kDied = " died or was killed; the lines written so far are complete";
constexpr const char* kSilent = " stopped answering; the lines written so far are complete";

// What the leader knows of each rank, in a form that its signal handler may
// read: lock-free atomics only. Times are of the leader's running clock.
struct RankWatch {
    std::atomic<std::int64_t> lastHeardMs{0};
    // Handed runs whose results have not come back, or may still ask for more.
    std::atomic<bool> owing{false};
    std::atomic<bool> stopping{false};
};
RankWatch* rankWatches = nullptr;
std::atomic<int> watchedRanks{0};
const RunningClock* leaderClock = nullptr;

// Appends text to a line being built, within its capacity.
void append(char* line, std::size_t& length, std::size_t capacity, const char* text)
{
    for (; *text && length < capacity; ++text)
        line[length++] = *text;
}

void appendNumber(char* line, std::size_t& length, std::size_t capacity, long number)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0 && length < capacity)
        line[length++] = digits[--count];
}

// Writes "vellomar-batch: <head><number><tail>" to standard error and ends
// the process at once, without MPI_Finalize, which would wait for a lost
// rank. Safe in a signal handler. The results sunk so far stay whole: each
// one went out in one write.
[[noreturn]] void sayAndEnd(const char* head, long number, const char* tail)
{
    char line[256];
    const std::size_t capacity = sizeof line - 1;
    std::size_t length = 0;
    append(line, length, capacity, "vellomar-batch: ");
    append(line, length, capacity, head);
    appendNumber(line, length, capacity, number);
    append(line, length, capacity, tail);
    line[length++] = '\n';
    const ssize_t ignored = ::write(STDERR_FILENO, line, length);
    static_cast<void>(ignored);
    std::_Exit(1);
}

// Of the ranks that owe results and have not said that they were told to
// stop, the one silent longest, if longer than silenceMs; 0 when none is.
int silentRank(std::int64_t silenceMs)
{
    if (watchedRanks == 0)
        return 0;
    const std::int64_t now = leaderClock->atLastLook();
    int silent = 0;
    std::int64_t longest = silenceMs;
    for (int rank = 1; rank < watchedRanks; ++rank) {
        const RankWatch& watch = rankWatches[rank];
        const std::int64_t silence = now - watch.lastHeardMs;
        if (watch.owing && !watch.stopping && silence > longest) {
            silent = rank;
            longest = silence;
        }
    }
    return silent;
}

// The launcher ends a job with SIGTERM (or forwards Ctrl-C as SIGINT). On
// the leader a rank that is already silent then is the one that died, and
// is named at once: mpirun follows with SIGKILL within a moment. Otherwise
// each rank notes the signal and ends in its own time.
extern "C" void onStopSignal(int signal)
{
    stopSignal = signal;
    if (const int rank = silentRank(kSilenceOfTheDeadMs))
        sayAndEnd("rank ", rank, kDied);
}

// Catches SIGTERM and SIGINT while the farm runs, and gives them back after.
class StopSignalCatcher {
public:
    StopSignalCatcher()
    {
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &oldTerm_);
        sigaction(SIGINT, &action, &oldInt_);
    }
    ~StopSignalCatcher()
    {
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGINT, &oldInt_, nullptr);
    }
    StopSignalCatcher(const StopSignalCatcher&) = delete;
    StopSignalCatcher& operator=(const StopSignalCatcher&) = delete;

private:
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
};

// This process's place in its job: rank 0 of 1 when it is in none.
struct Place {
    int rank = 0;
    int size = 1;
};

Place worldPlace()
{
    Place place;
    int initialized = 0;
    MPI_Initialized(&initialized);
    if (initialized) {
        MPI_Comm_rank(MPI_COMM_WORLD, &place.rank);
        MPI_Comm_size(MPI_COMM_WORLD, &place.size);
    }
    return place;
}

void sendBytes(const void* data, std::size_t size, int destination, int tag)
{
    MPI_Send(data, static_cast<int>(size), MPI_BYTE, destination, tag, MPI_COMM_WORLD);
}

// A message waiting from source (any rank for MPI_ANY_SOURCE), read whole.
bool pollMessage(int source, MPI_Status& status, std::vector<char>& bytes)
{
    int waiting = 0;
    if (MPI_Iprobe(source, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status) != MPI_SUCCESS || !waiting)
        return false;
    int size = 0;
    MPI_Get_count(&status, MPI_BYTE, &size);
    bytes.resize(static_cast<std::size_t>(size));
    MPI_Recv(bytes.data(), size, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return true;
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
    Leader(std::uint64_t count, unsigned threads, const RunWork& work, OrderedSink& sink)
        : indices_(count), threads_(threads), work_(work), sink_(sink), workers_(worldPlace().size),
          watches_(new RankWatch[workers_.size()])
    {
        workers_[0].done = true;
        const std::int64_t now = clock_.look();
        for (std::size_t rank = 1; rank < workers_.size(); ++rank) {
            watches_[rank].lastHeardMs = now;
            watches_[rank].owing = true;
        }
        leaderClock = &clock_;
        rankWatches = watches_.get();
        watchedRanks = static_cast<int>(workers_.size());
    }
    ~Leader()
    {
        watchedRanks = 0;
        rankWatches = nullptr;
        leaderClock = nullptr;
    }

    void run()
    {
        std::vector<std::thread> helpers = startThreads(threads_, [this] { runIndices(indices_, work_, sink_); });
        serve();
        joinAll(helpers);
    }

private:
    void serve()
    {
        MPI_Status status;
        std::vector<char> bytes;
        while (!allDone()) {
            clock_.look();
            if (stopSignal)
                checkAfterSignal();
            if (!pollMessage(MPI_ANY_SOURCE, status, bytes)) {
                if (const int rank = silentRank(kSilenceLimitMs))
                    endWith("rank ", rank, kSilent);
                std::this_thread::sleep_for(kPollPause);
                continue;
            }
            const int rank = status.MPI_SOURCE;
            watches_[rank].lastHeardMs = clock_.atLastLook();
            switch (status.MPI_TAG) {
            case kHello: {
                std::uint32_t slots = 0;
                std::memcpy(&slots, bytes.data(), sizeof slots);
                handOut(rank, slots);
                break;
            }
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

    // Sends up to `wanted` indices; an answer with fewer closes that many of
    // the worker's threads.
    void handOut(int rank, std::uint32_t wanted)
    {
        std::vector<std::uint64_t> given;
        for (std::uint64_t index; given.size() < wanted && indices_.take(index);)
            given.push_back(index);
        WorkerState& worker = workers_[rank];
        worker.running += given.size();
        worker.done = worker.running == 0 && given.size() < wanted;
        watches_[rank].owing = !worker.done;
        sendBytes(given.data(), given.size() * sizeof(std::uint64_t), rank, kIndices);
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
        if (stopSeenMs_ == 0)
            stopSeenMs_ = nowMs();
        if (const int rank = silentRank(kSilenceOfTheDeadMs))
            endWith("rank ", rank, kDied);
        bool allStopping = true;
        for (std::size_t rank = 1; rank < workers_.size(); ++rank)
            allStopping = allStopping && (!watches_[rank].owing || watches_[rank].stopping);
        if (allStopping || nowMs() - stopSeenMs_ > kStoppingWaitMs)
            endWith("stopped by signal ", stopSignal, "");
    }

    // Ends the process once no result is being sunk.
    [[noreturn]] void endWith(const char* head, long number, const char* tail)
    {
        const std::lock_guard<std::mutex> lock(sink_.mutex());
        sayAndEnd(head, number, tail);
    }

    RunningClock clock_;
    IndexSource indices_;
    const unsigned threads_;
    const RunWork& work_;
    OrderedSink& sink_;
    std::vector<WorkerState> workers_;
    std::unique_ptr<RankWatch[]> watches_;
    std::int64_t stopSeenMs_ = 0;
};

// A worker: its threads run the indices the leader sends, and its main
// thread, the only one that talks to MPI, carries results back.
class Worker {
public:
    Worker(unsigned threads, const RunWork& work) : threads_(threads), work_(work) {}

    void run()
    {
        const std::uint32_t slots = threads_;
        sendBytes(&slots, sizeof slots, 0, kHello);
        receiveIndices();
        const unsigned busy = static_cast<unsigned>(std::min<std::uint64_t>(threads_, open_));
        std::vector<std::thread> helpers = startThreads(busy, [this] { compute(); });
        while (open_ > 0)
            carryResults();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        wake_.notify_all();
        joinAll(helpers);
    }

private:
    void compute()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return finished_ || !todo_.empty(); });
            if (todo_.empty())
                return;
            const std::uint64_t index = todo_.front();
            todo_.pop_front();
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
        resultReady_.wait_for(lock, std::chrono::milliseconds(kAlivePeriodMs),
                              [this] { return !done_.empty() || stopSignal; });
        if (stopSignal)
            endOnSignal();
        if (done_.empty()) {
            lock.unlock();
            sendBytes(nullptr, 0, 0, kAlive);
            return;
        }
        std::pair<std::uint64_t, std::string> result = std::move(done_.front());
        done_.pop_front();
        lock.unlock();
        std::string message(sizeof result.first, '\0');
        std::memcpy(&message[0], &result.first, sizeof result.first);
        message += result.second;
        sendBytes(message.data(), message.size(), 0, kResult);
        --open_;
        receiveIndices();
    }

    // Tells the leader that this rank was stopped too, not lost, and gives
    // it the time to say so before ending: a launcher that sees a rank end
    // with an error kills the others, the leader among them, at once.
    [[noreturn]] void endOnSignal()
    {
        sendBytes(nullptr, 0, 0, kStopping);
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * kStoppingWaitMs));
        std::_Exit(1);
    }

    // The leader's answer; a leader that stays silent is gone, and its
    // launcher ends the job.
    void receiveIndices()
    {
        MPI_Status status;
        std::vector<char> bytes;
        RunningClock clock;
        while (!pollMessage(0, status, bytes)) {
            if (stopSignal)
                endOnSignal();
            if (clock.look() > kSilenceLimitMs)
                std::_Exit(1);
            std::this_thread::sleep_for(kPollPause);
        }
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

    const unsigned threads_;
    const RunWork& work_;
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

MpiJob::MpiJob(int& argc, char**& argv)
{
    if (!startedAsRank())
        return;
    int provided = 0;
    if (MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS)
        return;
    joined_ = true;
    // A lost peer shows as an error code or as silence, never as an abort
    // inside the library that would name nobody.
    MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
}

MpiJob::~MpiJob()
{
    if (joined_)
        MPI_Finalize();
}

bool farmHasMpi() { return true; }

bool isFarmLeader() { return worldPlace().rank == 0; }

int shareLeaderVerdict(int verdict)
{
    if (worldPlace().size > 1)
        MPI_Bcast(&verdict, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return verdict;
}

void shareLeaderText(std::string& text)
{
    if (worldPlace().size == 1)
        return;
    std::uint64_t size = text.size();
    MPI_Bcast(&size, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
    text.resize(size);
    // In pieces that an int counts.
    constexpr std::uint64_t kPiece = 1 << 30;
    for (std::uint64_t at = 0; at < size; at += kPiece)
        MPI_Bcast(&text[at], static_cast<int>(std::min(kPiece, size - at)), MPI_CHAR, 0, MPI_COMM_WORLD);
}

void farmRuns(std::uint64_t count, unsigned threads, const RunWork& work, const ResultSink& sink)
{
    OrderedSink ordered(sink);
    const Place place = worldPlace();
    if (place.size == 1) {
        runAlone(count, threads, work, ordered);
        return;
    }
    const StopSignalCatcher catcher;
    if (place.rank == 0)
        Leader(count, threads, work, ordered).run();
    else
        Worker(threads, work).run();
}
