#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The link between the ranks of a farm: rank 0, the leader, and its
// workers. The MPI job's link (mpilink.cpp) is the only code that speaks MPI;
// the tests give the protocol a link of their own between threads.

// A message as it arrived: who sent it, what kind it is, its bytes.
struct FarmMessage {
    int source = 0;
    int tag = 0;
    std::vector<char> bytes;
};

// Any rank, as the source of a message looked for.
constexpr int kAnyRank = -1;

class FarmLink {
public:
    virtual ~FarmLink() = default;

    virtual int rank() const = 0;
    // How many ranks the job has, this one among them.
    virtual int size() const = 0;
    virtual void send(int destination, int tag, const void* data, std::size_t size) = 0;
    // A message waiting from source (kAnyRank: any), read whole; false when
    // none is waiting. It never blocks.
    virtual bool poll(int source, FarmMessage& message) = 0;
    // The leader's bytes, in place of every rank's own; every rank calls it.
    virtual void shareFromLeader(std::string& bytes) = 0;
};
