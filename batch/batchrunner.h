#pragma once
#include <ostream>
#include <string>

#include "batch/batchoptions.h"
#include "batch/report.h"

// Exit codes: the batch ran and its files are written; a run went wrong (its
// files could not be written, memory ran out); the options or the input file
// were refused before any run.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;


// With the original generator and more than one run, tells on err in one
// line that the runs of consecutive seeds are correlated and where it matters.
void noteCorrelatedSeeds(GeneratorChoice generator, std::uint64_t runs, std::ostream& err);

// Runs what the options ask for and writes one summary line per run to out,
// after the header "seed,steps,ones,consensus", in seed order. Errors go to
// err as one line each, and then no file is left written. The progress bar,
// when shown, goes to err as well.
// A single run resumed from a checkpoint (checked by resumeBatch, resume.h) goes
// on from it, with the CSV cut back to where the checkpoint had it.
struct RunCheckpoint;
int runBatch(const BatchOptions& options, std::ostream& out, std::ostream& err, bool showProgress,
             const RunCheckpoint* resume = nullptr);
