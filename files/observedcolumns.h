#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "model/observables.h"

// The observables as the result files name and write them: the batch
// runner's CSV files and the desktop program's saved series.
constexpr std::size_t kObservableCount = 6;
extern const std::array<const char*, kObservableCount> kObservableNames;

// "ones_fraction,active_bonds,clusters,largest_cluster,persistence,autocorrelation".
std::string observableHeader();

// The values in the order of kObservableNames.
std::array<double, kObservableCount> observableList(const ObservedValues& values);

// The values as columns, each the shortest text that reads back as the same
// double (clusters as a whole number). Without clusters, the clusters and
// largest_cluster columns are left empty.
std::string observableColumns(const ObservedValues& values, bool withClusters = true);

// The shortest text that reads back as the same double.
std::string shortestText(double value);
