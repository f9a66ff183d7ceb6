#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Shares numbered runs among the processes of an MPI job, and among the
// threads of each process. A process started alone (not by mpirun or srun)
// never touches MPI and runs everything on its own threads.
//
// Rank 0 hands out run indices one at a time to whichever thread of any rank
// is free, and is the only one that sees results: they reach the sink in
// index order, each as soon as it and every one before it are done. The
// protocol is farmprotocol.h, over the job's link in mpilink.cpp (or none in
// a build without MPI, singlefarm.cpp); results as values, farmvalues.h.

// Joins the MPI job when a launcher started the process as one of its ranks,
// and leaves it when destroyed.
class MpiJob {
public:
    MpiJob(int& argc, char**& argv);
    ~MpiJob();
    MpiJob(const MpiJob&) = delete;
    MpiJob& operator=(const MpiJob&) = delete;

    int rank() const { return rank_; }

private:
    bool joined_ = false;
    int rank_ = 0;
};

// Whether this build can join an MPI job; without, a process that a launcher
// starts as a rank ends at once with kNoMpiNote.
bool farmHasMpi();
constexpr const char* kNoMpiNote =
    "This build has no MPI: it runs on one machine, on its threads; mpirun and srun cannot share its runs.";

// Whether this process writes the results: rank 0 of a job, or a process on
// its own.
bool isFarmLeader();

// Whether this process is one rank of a job of several, to whom what the
// leader alone read must be handed.
bool farmHasOtherRanks();

// The leader's verdict, handed to every rank of a job (the verdict itself on
// a process on its own): a check that only the leader can make, such as
// whether its files can be written, ends every rank alike. Every rank calls it.
int shareLeaderVerdict(int verdict);

// The leader's text, handed to every rank of a job in place of theirs (what
// only the leader can read, such as standard input, which reaches it alone).
// Every rank calls it.
void shareLeaderText(std::string& text);

// Computes run `index` and returns its result; called from several threads at once.
using RunWork = std::function<std::string(std::uint64_t index)>;
// Takes the result of run `index`; on the leader only, one call at a time, in index order.
using ResultSink = std::function<void(std::uint64_t index, const std::string& result)>;

// Runs 0 .. count - 1, `threads` at a time in each process. Every rank of a
// job calls it with the same count. A process on its own stops handing out
// runs once an interrupt watch notes SIGINT or SIGTERM (interruption.h); the
// runs under way see it too and end early. When a rank is lost (it died, was killed
// or stopped answering) the leader writes one line naming it to standard
// error and ends at once with exit code 1, without finishing the job; so
// does a rank that the launcher stops with SIGTERM or SIGINT. The sink must
// write each result out whole as it takes it: what was written then stays.
void farmRuns(std::uint64_t count, unsigned threads, const RunWork& work, const ResultSink& sink);
