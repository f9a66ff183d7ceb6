#include <unistd.h>

#include <iostream>
#include <sstream>

#include "batch/batchmain.h"
#include "batch/mpifarm.h"

int main(int argc, char* argv[])
{
    const MpiJob job(argc, argv);
    if (job.rank() == 0)
        return batchMain(argc, argv, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    // Every rank reads the options and the input; only rank 0 speaks.
    std::ostringstream unheard;
    return batchMain(argc, argv, unheard, unheard, false);
}
