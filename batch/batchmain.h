#pragma once
#include <ostream>

// The whole of vellomar-batch: reads the command line, runs, and returns the
// exit code (see batchrunner.h). Help goes to out, a refused command line to
// err as one line.
int batchMain(int argc, const char* const argv[], std::ostream& out, std::ostream& err, bool showProgress);
