/*
 * Reads the command line through parseBatchOptions and sends each outcome to its handler: help
 * text to out and a refusal to err, both before any run starts. Otherwise it runs a resumed sweep,
 * a fresh sweep, a resumed single run or a fresh batch, each while an InterruptWatch lives.
 */
#include "batch/batchmain.h"

#include <string>

#include "batch/batchoptions.h"
#include "batch/batchrunner.h"
#include "batch/interruption.h"
#include "batch/resume.h"
#include "batch/sweep.h"
#include "batch/sweepresume.h"

int batchMain(int argc, const char* const argv[], std::ostream& out, std::ostream& err, bool showProgress)
{
    ParsedOptions parsed = parseBatchOptions(argc, argv);
    switch (parsed.status) {
    case ParseStatus::Help:
        out << parsed.text;
        return kExitDone;
    case ParseStatus::Error:
        return refuse(err, parsed.text, kExitRefused);
    case ParseStatus::Run:
    case ParseStatus::Resume:
    case ParseStatus::Sweep:
        break;
    }
    // Ctrl-C and SIGTERM stop the runs and keep what is done (see interruption.h).
    const InterruptWatch watch;
    // The resume test must come before the plain sweep test: both carry the Sweep status, and only
    // sweep.resume tells them apart.
    if (parsed.status == ParseStatus::Sweep && parsed.sweep.resume)
        return resumeSweep(parsed.sweep, out, err, showProgress);
    if (parsed.status == ParseStatus::Sweep)
        return runSweep(parsed.sweep, out, err, showProgress);
    if (parsed.status == ParseStatus::Resume)
        return resumeBatch(parsed, out, err, showProgress);
    return runBatch(parsed.options, out, err, showProgress);
}
