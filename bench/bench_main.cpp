/*
 * Runs every registered benchmark through a RatioReporter; an unrecognized command-line argument
 * exits with status 1 before any run.
 */
#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
