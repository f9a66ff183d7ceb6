#pragma once
#include <pybind11/pybind11.h>

#include "batch/batchoptions.h"

// A sweep's runs as a pandas DataFrame with the columns of runs.csv, one row
// a run in the order of the file, computed by the runner's own run of each
// sweep index on `options.threads` threads (one per core when 0). Ctrl-C
// stops it within a fraction of a second with KeyboardInterrupt.
pybind11::object sweepFrame(const SweepOptions& options);

// The summary of such runs, a row per point (width, height, p1, belief,
// generator, sites) in the order the points first come, with the columns of
// summary.csv and the runner's statistics; empty values are NaN.
pybind11::object summaryFrame(const pybind11::object& runs);
