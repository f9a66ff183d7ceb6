#pragma once
#include <string>

#include "model/observedseries.h"

// The series as CSV, in the batch runner's --csv columns and number forms:
// "step," and the observables' header, then a row for every sample. A
// series that did not count clusters leaves their two columns empty.
std::string seriesText(const ObservedSeries& series);

// Writes the series' CSV as the whole of the file at path, safely (through a
// PendingFile); false when it could not be written.
bool writeSeriesFile(const char* path, const ObservedSeries& series);
