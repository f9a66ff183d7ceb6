/*
 * Names the observables and turns ObservedValues into arrays and CSV text. kObservableNames,
 * observableList and observableColumns all follow one order, so observableHeader's names and each
 * row's values line up column by column.
 */
#include "batch/observedcolumns.h"

#include <charconv>

const std::array<const char*, kObservableCount> kObservableNames = {
    "ones_fraction", "active_bonds", "clusters", "largest_cluster", "persistence", "autocorrelation"};

std::string observableHeader()
{
    std::string header;
    for (const char* name : kObservableNames)
        header += (header.empty() ? "" : ",") + std::string(name);
    return header;
}

std::array<double, kObservableCount> observableList(const ObservedValues& values)
{
    return {values.onesFraction,   values.activeBonds, double(values.clusters), values.largestCluster,
            values.persistence, values.autocorrelation};
}

std::string shortestText(double value)
{
    char text[32];
    // to_chars with no format writes the shortest text that reads back as the same double.
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

std::string observableColumns(const ObservedValues& values)
{
    return shortestText(values.onesFraction) + "," + shortestText(values.activeBonds) + "," +
           std::to_string(values.clusters) + "," + shortestText(values.largestCluster) + "," +
           shortestText(values.persistence) + "," + shortestText(values.autocorrelation);
}
