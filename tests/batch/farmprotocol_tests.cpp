// The farm's protocol in one process: its ranks are threads joined by a link
// of mailboxes, so that the leader and workers run as in an MPI job, and the
// cases a job meets rarely (a silent rank, a stopped rank, results out of
// order, a refusal before the farm) run under the sanitizers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch/farmprotocol.h"

namespace {

// The tag of the leader's shared bytes, apart from the protocol's messages.
constexpr int kShared = -100;

// Every rank's mailbox.
class Mailboxes {
public:
    explicit Mailboxes(int ranks) : boxes_(static_cast<std::size_t>(ranks)) {}
    int ranks() const { return static_cast<int>(boxes_.size()); }

    void post(int to, FarmMessage message)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        boxes_[static_cast<std::size_t>(to)].push_back(std::move(message));
    }

    // The first message at `rank` from source (kAnyRank: any) whose tag is
    // or is not kShared, as `shared` says; as MPI, a source's messages in
    // the order it sent them.
    bool take(int rank, int source, bool shared, FarmMessage& message)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::deque<FarmMessage>& box = boxes_[static_cast<std::size_t>(rank)];
        for (auto it = box.begin(); it != box.end(); ++it)
            if ((source == kAnyRank || it->source == source) && (it->tag == kShared) == shared) {
                message = std::move(*it);
                box.erase(it);
                return true;
            }
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<std::deque<FarmMessage>> boxes_;
};

class FakeLink : public FarmLink {
public:
    FakeLink(Mailboxes& boxes, int rank) : boxes_(boxes), rank_(rank) {}
    int rank() const override { return rank_; }
    int size() const override { return boxes_.ranks(); }
    void send(int destination, int tag, const void* data, std::size_t size) override
    {
        const char* bytes = static_cast<const char*>(data);
        boxes_.post(destination, FarmMessage{rank_, tag, std::vector<char>(bytes, bytes + size)});
    }
    bool poll(int source, FarmMessage& message) override { return boxes_.take(rank_, source, false, message); }
    void shareFromLeader(std::string& bytes) override
    {
        if (rank_ == 0) {
            for (int rank = 1; rank < size(); ++rank)
                send(rank, kShared, bytes.data(), bytes.size());
            return;
        }
        FarmMessage message;
        ASSERT_TRUE(waitFor([&] { return boxes_.take(rank_, 0, true, message); }));
        bytes.assign(message.bytes.begin(), message.bytes.end());
    }

    // A message from the leader, waited for a while.
    std::optional<FarmMessage> fromLeader()
    {
        FarmMessage message;
        if (!waitFor([&] { return poll(0, message); }))
            return std::nullopt;
        return message;
    }

    template <class Condition>
    static bool waitFor(const Condition& condition)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    Mailboxes& boxes_;
    const int rank_;
};

// How the test's ranks end early: by throwing, so that their threads unwind.
struct Ended {
    FarmEnd end;
};

FarmTimes quickTimes()
{
    FarmTimes times;
    times.alivePeriodMs = 20;
    times.silenceLimitMs = 1000;
    times.silenceOfTheDeadMs = 500;
    times.stoppingWaitMs = 20000;
    return times;
}

FarmSettings settingsWith(const std::atomic<int>& stop)
{
    return FarmSettings{quickTimes(), [&stop] { return stop.load(); }, [](FarmEnd end) { throw Ended{end}; }};
}

std::string resultOf(std::uint64_t index) { return "run " + std::to_string(index) + " of rank's work"; }

// What the leader sank, in order.
struct Sunk {
    std::mutex mutex;
    std::vector<std::uint64_t> indices;
    std::vector<std::string> results;
    std::size_t count()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return indices.size();
    }
    ResultSink sink()
    {
        return [this](std::uint64_t index, const std::string& result) {
            const std::lock_guard<std::mutex> lock(mutex);
            indices.push_back(index);
            results.push_back(result);
        };
    }
    // Every index from 0 in turn, each with its own result.
    void expectAWholePrefix()
    {
        for (std::size_t k = 0; k < indices.size(); ++k) {
            EXPECT_EQ(indices[k], k);
            EXPECT_EQ(results[k], resultOf(k));
        }
    }
};

// Runs `body` on a thread and keeps how it ended.
class RankThread {
public:
    template <class Body>
    explicit RankThread(Body body)
        : thread_([this, body] {
              try {
                  body();
              } catch (const Ended& ended) {
                  end_ = ended.end;
              }
          })
    {
    }
    // How the rank ended early; none when it finished its part.
    std::optional<FarmEnd> join()
    {
        thread_.join();
        return end_;
    }

private:
    std::optional<FarmEnd> end_;
    std::thread thread_;
};

TEST(FarmProtocol, EveryRunIsSunkOnceInIndexOrderWhateverRankRanIt)
{
    struct Case {
        int ranks;
        unsigned threads;
        std::uint64_t runs;
    };
    for (const Case c : {Case{2, 1, 5}, Case{3, 2, 40}, Case{4, 3, 1}, Case{3, 1, 0}, Case{2, 4, 3}}) {
        SCOPED_TRACE(std::to_string(c.ranks) + " ranks of " + std::to_string(c.threads) + " threads, " +
                     std::to_string(c.runs) + " runs");
        Mailboxes boxes(c.ranks);
        const std::atomic<int> stop{0};
        const FarmSettings settings = settingsWith(stop);
        std::vector<std::vector<std::uint64_t>> ranByRank(static_cast<std::size_t>(c.ranks));
        std::vector<std::mutex> locks(static_cast<std::size_t>(c.ranks));
        Sunk sunk;
        std::vector<std::unique_ptr<RankThread>> ranks;
        for (int rank = 0; rank < c.ranks; ++rank) {
            const RunWork work = [&, rank](std::uint64_t index) {
                // Later runs are quicker, so that results come back out of order.
                std::this_thread::sleep_for(std::chrono::microseconds(200 * ((index * 7) % 5)));
                const std::lock_guard<std::mutex> lock(locks[static_cast<std::size_t>(rank)]);
                ranByRank[static_cast<std::size_t>(rank)].push_back(index);
                return resultOf(index);
            };
            ranks.push_back(std::make_unique<RankThread>([&, rank, work] {
                FakeLink link(boxes, rank);
                farmOverLink(link, c.runs, c.threads, work, rank == 0 ? sunk.sink() : ResultSink(), settings);
            }));
        }
        for (auto& rank : ranks)
            EXPECT_FALSE(rank->join().has_value());
        ASSERT_EQ(sunk.count(), c.runs);
        sunk.expectAWholePrefix();
        std::vector<int> runsOf(c.runs, 0);
        for (const auto& ran : ranByRank)
            for (const std::uint64_t index : ran)
                ++runsOf[index];
        for (std::uint64_t k = 0; k < c.runs; ++k)
            EXPECT_EQ(runsOf[k], 1) << "run " << k;
    }
}

// A rank played by the test, speaking the protocol's messages by hand.
struct ScriptedRank {
    FakeLink link;

    void hello(std::uint32_t slots) { link.send(0, kHello, &slots, sizeof slots); }
    std::vector<std::uint64_t> indices()
    {
        const std::optional<FarmMessage> answer = link.fromLeader();
        EXPECT_TRUE(answer.has_value());
        if (!answer)
            return {};
        EXPECT_EQ(answer->tag, kIndices);
        std::vector<std::uint64_t> given(answer->bytes.size() / sizeof(std::uint64_t));
        for (std::size_t k = 0; k < given.size(); ++k)
            std::memcpy(&given[k], answer->bytes.data() + k * sizeof(std::uint64_t), sizeof(std::uint64_t));
        return given;
    }
    void result(std::uint64_t index)
    {
        std::string message(sizeof index, '\0');
        std::memcpy(&message[0], &index, sizeof index);
        message += resultOf(index);
        link.send(0, kResult, message.data(), message.size());
    }
};

TEST(FarmProtocol, ResultsThatComeBackOutOfOrderWaitForTheirTurn)
{
    constexpr std::uint64_t kRuns = 4;
    Mailboxes boxes(2);
    const std::atomic<int> stop{0};
    const FarmSettings settings = settingsWith(stop);
    Sunk sunk;
    // The leader runs nothing itself: every run goes to the scripted rank.
    RankThread leader([&] {
        FakeLink link(boxes, 0);
        farmOverLink(link, kRuns, 0, [](std::uint64_t) { return std::string(); }, sunk.sink(), settings);
    });
    ScriptedRank worker{FakeLink(boxes, 1)};
    worker.hello(kRuns);
    const std::vector<std::uint64_t> given = worker.indices();
    ASSERT_EQ(given, (std::vector<std::uint64_t>{0, 1, 2, 3}));
    for (std::uint64_t index = kRuns; index-- > 1;) {
        worker.result(index);
        // Answered by no further index, once the result is in.
        EXPECT_TRUE(worker.indices().empty());
        EXPECT_EQ(sunk.count(), 0u) << "after result " << index;
    }
    worker.result(0);
    EXPECT_TRUE(worker.indices().empty());
    EXPECT_FALSE(leader.join().has_value());
    ASSERT_EQ(sunk.count(), kRuns);
    sunk.expectAWholePrefix();
}

// A rank that takes a run and falls silent, beside one that works: the leader
// names it, as lost when the job was not told to stop and as the one that
// died when the launcher stops the job, and the results sunk before are whole.
TEST(FarmProtocol, ASilentRankIsNamedAndTheResultsBeforeItStayWhole)
{
    struct Case {
        const char* what;
        bool jobStopped;
        FarmEnd leaderEnd;
    };
    for (const Case c : {Case{"running", false, {FarmEndKind::RankSilent, 2}},
                         Case{"stopped by the launcher", true, {FarmEndKind::RankDied, 2}}}) {
        SCOPED_TRACE(c.what);
        constexpr std::uint64_t kRuns = 30;
        Mailboxes boxes(3);
        const std::atomic<int> stop{0};
        std::atomic<int> leaderStop{0};
        const FarmSettings settings = settingsWith(stop);
        const FarmSettings leaderSettings = settingsWith(leaderStop);
        Sunk sunk;
        // The working rank is slow enough that runs are left when the silent
        // one takes its run.
        const RunWork work = [](std::uint64_t index) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return resultOf(index);
        };
        RankThread leader([&] {
            FakeLink link(boxes, 0);
            farmOverLink(link, kRuns, 0, work, sunk.sink(), leaderSettings);
        });
        ScriptedRank silent{FakeLink(boxes, 2)};
        silent.hello(1);
        const std::vector<std::uint64_t> held = silent.indices();
        ASSERT_EQ(held.size(), 1u);
        RankThread working([&] {
            FakeLink link(boxes, 1);
            farmOverLink(link, kRuns, 1, work, ResultSink(), settings);
        });
        if (c.jobStopped)
            leaderStop = 15;
        const std::optional<FarmEnd> leaderEnd = leader.join();
        ASSERT_TRUE(leaderEnd.has_value());
        EXPECT_EQ(leaderEnd->kind, c.leaderEnd.kind);
        EXPECT_EQ(leaderEnd->number, c.leaderEnd.number);
        // The working rank finished its part, or was left with a leader gone silent.
        const std::optional<FarmEnd> workingEnd = working.join();
        if (workingEnd) {
            EXPECT_EQ(workingEnd->kind, FarmEndKind::LeaderSilent);
        }
        EXPECT_LE(sunk.count(), held[0]);
        sunk.expectAWholePrefix();
    }
}

// Every rank told to stop in the middle of the job: each worker tells the
// leader so, and the leader ends naming the signal, not a lost rank; a
// worker that falls silent instead is named as the one that died.
TEST(FarmProtocol, AStoppedJobEndsNamingTheSignalUnlessARankFellSilent)
{
    struct Case {
        const char* what;
        bool oneFallsSilent;
        FarmEnd leaderEnd;
    };
    for (const Case c : {Case{"every worker says it stops", false, {FarmEndKind::Stopped, 15}},
                         Case{"one worker falls silent", true, {FarmEndKind::RankDied, 2}}}) {
        SCOPED_TRACE(c.what);
        constexpr std::uint64_t kRuns = 1000;
        const int ranks = 3;
        Mailboxes boxes(ranks);
        std::atomic<int> stop{0};
        const FarmSettings settings = settingsWith(stop);
        Sunk sunk;
        const RunWork work = [&](std::uint64_t index) {
            if (index == 20)
                stop = 15;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return resultOf(index);
        };
        std::vector<std::unique_ptr<RankThread>> threads;
        threads.push_back(std::make_unique<RankThread>([&] {
            FakeLink link(boxes, 0);
            farmOverLink(link, kRuns, 1, work, sunk.sink(), settings);
        }));
        threads.push_back(std::make_unique<RankThread>([&] {
            FakeLink link(boxes, 1);
            farmOverLink(link, kRuns, 2, work, ResultSink(), settings);
        }));
        std::optional<ScriptedRank> silent;
        if (c.oneFallsSilent) {
            silent.emplace(ScriptedRank{FakeLink(boxes, 2)});
            silent->hello(1);
        } else {
            threads.push_back(std::make_unique<RankThread>([&] {
                FakeLink link(boxes, 2);
                farmOverLink(link, kRuns, 2, work, ResultSink(), settings);
            }));
        }
        const std::optional<FarmEnd> leaderEnd = threads[0]->join();
        ASSERT_TRUE(leaderEnd.has_value());
        EXPECT_EQ(leaderEnd->kind, c.leaderEnd.kind);
        EXPECT_EQ(leaderEnd->number, c.leaderEnd.number);
        for (std::size_t rank = 1; rank < threads.size(); ++rank) {
            const std::optional<FarmEnd> end = threads[rank]->join();
            ASSERT_TRUE(end.has_value());
            EXPECT_EQ(end->kind, FarmEndKind::WorkerStopped);
            EXPECT_EQ(end->number, 15);
        }
        EXPECT_LT(sunk.count(), kRuns);
        sunk.expectAWholePrefix();
    }
}

// A check that only the leader can make ends every rank alike, before any of
// them waits in the farm; what only the leader reads reaches every rank.
TEST(FarmProtocol, TheLeadersVerdictAndTextReachEveryRank)
{
    for (const int verdict : {0, 2}) {
        for (const std::string& text : {std::string(), std::string("W = 2, H = 1\n0 1\n")}) {
            SCOPED_TRACE(std::to_string(verdict) + " " + text);
            constexpr int kRanks = 4;
            Mailboxes boxes(kRanks);
            std::vector<int> verdicts(kRanks, -1);
            std::vector<std::string> texts(kRanks);
            std::vector<std::thread> ranks;
            for (int rank = 0; rank < kRanks; ++rank)
                ranks.emplace_back([&, rank] {
                    FakeLink link(boxes, rank);
                    const bool leader = rank == 0;
                    verdicts[rank] = shareLeaderVerdict(link, leader ? verdict : 1);
                    std::string own = leader ? text : "rank " + std::to_string(rank);
                    link.shareFromLeader(own);
                    texts[rank] = own;
                });
            for (std::thread& rank : ranks)
                rank.join();
            for (int rank = 0; rank < kRanks; ++rank) {
                EXPECT_EQ(verdicts[rank], verdict) << "rank " << rank;
                EXPECT_EQ(texts[rank], text) << "rank " << rank;
            }
        }
    }
}

}  // namespace
