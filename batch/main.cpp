#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>

#include "batch/batchmain.h"
#include "batch/batchrunner.h"
#include "batch/mpifarm.h"

namespace {

// A standard descriptor left closed by the caller would be taken by the first
// file the run opens, and results meant for standard output would land in
// it. /dev/null opened for reading holds the place (open takes the lowest
// free descriptor) and fails every write, so lost results are seen as lost.
void holdClosedStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0)
            ::open("/dev/null", O_RDONLY);
}

}  // namespace

int main(int argc, char* argv[])
{
    holdClosedStandardDescriptors();
    const MpiJob job(argc, argv);
    if (job.rank() != 0) {
        // Every rank reads the options and the input; only rank 0 speaks.
        std::ostringstream unheard;
        return batchMain(argc, argv, unheard, unheard, false);
    }
    const int exitCode = batchMain(argc, argv, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    // Results that never reached standard output are no success: its last
    // buffer and its close are checked here, where nothing else would see them fail.
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout) && std::fclose(stdout) == 0;
    if (!written && exitCode == kExitDone) {
        std::cerr << "vellomar-batch: cannot write standard output\n";
        return kExitFailed;
    }
    return exitCode;
}
