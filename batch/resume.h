#pragma once
#include <ostream>

#include "batch/batchoptions.h"

// Goes on with the single run kept in the checkpoint parsed.resumeFrom, made
// again from the options the checkpoint keeps. Options given besides that
// would change the run are refused, unless they repeat the checkpoint's;
// those of the final files, the threads and the checkpoints take the place
// of the checkpoint's. A checkpoint that cannot be read, is damaged or does
// not fit its options is refused with one line, and nothing is written.
int resumeBatch(const ParsedOptions& parsed, std::ostream& out, std::ostream& err, bool showProgress);
