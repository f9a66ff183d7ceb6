#include <unistd.h>

#include <iostream>

#include "batch/batchmain.h"

int main(int argc, char* argv[])
{
    return batchMain(argc, argv, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
