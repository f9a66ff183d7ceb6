#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "batch/batchoptions.h"

// The file a sweep writes into its folder when it starts: the options it was
// given but --out and --threads, one "--name=value" a line after a first
// line that names the file's kind, for `sweep --resume` to go on with.
extern const char* const kSweepOptionsFile;
std::string sweepOptionsText(const std::vector<GivenOption>& given);

// Goes on with the sweep in options.folder from the options its folder
// keeps; options given besides --out and --threads are refused with one line
// unless they repeat those. The files of the sweep are taken up by runSweep.
int resumeSweep(const SweepOptions& options, std::ostream& out, std::ostream& err, bool showProgress);
