#include <fcntl.h>
#include <sys/stat.h>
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

// Where this process's output begins in the plain file standard output
// writes to; -1 when it writes elsewhere (a terminal, a pipe).
off_t standardOutputStart()
{
    struct stat status;
    if (::fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode))
        return -1;
    // Appended output goes after what the file holds, wherever the offset stands.
    return (::fcntl(STDOUT_FILENO, F_GETFL) & O_APPEND) ? status.st_size : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
}

// A write to standard output that failed halfway (a full disk) leaves a line
// in part: the file is cut back to the end of the last whole line the
// process wrote, so that what it holds reads as whole results.
void cutToWholeLines(off_t start)
{
    struct stat status;
    if (start < 0 || ::fstat(STDOUT_FILENO, &status) != 0 || status.st_size <= start)
        return;
    // Standard output is open for writing only; the file is read through its link.
    const int reader = ::open("/proc/self/fd/1", O_RDONLY | O_CLOEXEC);
    if (reader < 0)
        return;
    off_t end = status.st_size;
    char last = '\n';
    while (end > start && ::pread(reader, &last, 1, end - 1) == 1 && last != '\n')
        --end;
    ::close(reader);
    if (end < status.st_size && (last == '\n' || end == start))
        static_cast<void>(::ftruncate(STDOUT_FILENO, end));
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
    const off_t start = standardOutputStart();
    const int exitCode = batchMain(argc, argv, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    // Results that never reached standard output are no success: its last
    // buffer and its close are checked here, where nothing else would see them fail.
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written || exitCode != kExitDone)
        cutToWholeLines(start);
    if ((std::fclose(stdout) != 0 || !written) && exitCode == kExitDone) {
        return refuse(std::cerr, "cannot write standard output", kExitFailed);
    }
    return exitCode;
}
