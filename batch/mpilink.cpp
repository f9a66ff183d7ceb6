// The farm of a build with MPI: the job's link between ranks, the only code
// that speaks MPI, and joining and leaving the job.
#include <mpi.h>

#include <algorithm>
#include <optional>

#include "batch/farmprotocol.h"
#include "batch/launcher.h"
#include "batch/mpifarm.h"

namespace {

// The ranks of MPI_COMM_WORLD; rank 0 of 1 when the process is in no job.
class MpiLink : public FarmLink {
public:
    MpiLink()
    {
        int initialized = 0;
        MPI_Initialized(&initialized);
        if (initialized) {
            MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
            MPI_Comm_size(MPI_COMM_WORLD, &size_);
        }
    }

    int rank() const override { return rank_; }
    int size() const override { return size_; }

    void send(int destination, int tag, const void* data, std::size_t size) override
    {
        MPI_Send(data, static_cast<int>(size), MPI_BYTE, destination, tag, MPI_COMM_WORLD);
    }

    bool poll(int source, FarmMessage& message) override
    {
        MPI_Status status;
        int waiting = 0;
        if (MPI_Iprobe(source == kAnyRank ? MPI_ANY_SOURCE : source, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting,
                       &status) != MPI_SUCCESS ||
            !waiting)
            return false;
        int size = 0;
        MPI_Get_count(&status, MPI_BYTE, &size);
        message.source = status.MPI_SOURCE;
        message.tag = status.MPI_TAG;
        message.bytes.resize(static_cast<std::size_t>(size));
        MPI_Recv(message.bytes.data(), size, MPI_BYTE, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
        return true;
    }

    void shareFromLeader(std::string& bytes) override
    {
        if (size_ == 1)
            return;
        std::uint64_t size = bytes.size();
        MPI_Bcast(&size, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
        bytes.resize(size);
        // In pieces that an int counts.
        constexpr std::uint64_t kPiece = 1 << 30;
        for (std::uint64_t at = 0; at < size; at += kPiece)
            MPI_Bcast(&bytes[at], static_cast<int>(std::min(kPiece, size - at)), MPI_CHAR, 0, MPI_COMM_WORLD);
    }

private:
    int rank_ = 0;
    int size_ = 1;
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

bool isFarmLeader() { return MpiLink().rank() == 0; }

bool farmHasOtherRanks() { return MpiLink().size() > 1; }

int shareLeaderVerdict(int verdict)
{
    MpiLink link;
    return shareLeaderVerdict(link, verdict);
}

void shareLeaderText(std::string& text) { MpiLink().shareFromLeader(text); }

void farmRuns(std::uint64_t count, unsigned threads, const RunWork& work, const ResultSink& sink)
{
    MpiLink link;
    // A process on its own keeps the interrupt watch (interruption.h).
    std::optional<FarmStopWatch> watch;
    if (link.size() > 1)
        watch.emplace();
    farmOverLink(link, count, threads, work, sink, FarmSettings{FarmTimes{}, farmStopSignal, endFarmProcess});
}
