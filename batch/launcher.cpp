#include "batch/launcher.h"

#include <cstdlib>
#include <cstring>

namespace {

// mpirun and srun give each rank its place through one of these.
constexpr const char* kSizeOrRank[] = {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"};
constexpr const char* kRank[] = {"OMPI_COMM_WORLD_RANK", "PMIX_RANK", "PMI_RANK"};

}  // namespace

bool startedAsRank()
{
    for (const char* name : kSizeOrRank)
        if (std::getenv(name))
            return true;
    return false;
}

bool startedAsFirstRank()
{
    for (const char* name : kRank)
        if (const char* rank = std::getenv(name))
            return std::strcmp(rank, "0") == 0;
    return true;
}
