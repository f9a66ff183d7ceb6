/*
 * Writes an observed series as CSV: a header led by a step column, then one line per sample with
 * its step and its observable columns.
 */
#include "files/seriesfile.h"

#include "files/observedcolumns.h"
#include "files/pendingfile.h"

std::string seriesText(const ObservedSeries& series)
{
    std::string text = "step," + observableHeader() + "\n";
    for (std::size_t k = 0; k < series.size(); ++k)
        text += std::to_string(series.steps()[k]) + "," +
                observableColumns(series.values(k), series.countsClusters()) + "\n";
    return text;
}

bool writeSeriesFile(const char* path, const ObservedSeries& series)
{
    return writeWholeFile(path, seriesText(series));
}
