#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/observables.h"

// The observables of one run sampled over its steps, for the live plot and
// its saved CSV. Memory stays bounded: once a sample more than `mostSamples`
// is added, every other sample is dropped, the first and the last kept, so
// a long run keeps its whole span at a coarser grain. The steps and the two
// plotted shares are kept in arrays of their own, which the drawing scans.
class ObservedSeries {
public:
    static constexpr std::size_t kMostSamples = 100000;

    explicit ObservedSeries(std::size_t mostSamples = kMostSamples) : mostSamples_(mostSamples) {}

    // Empties the series for a run on a lattice of cellCount cells, which
    // counts clusters at its samples or not.
    void restart(std::uint64_t cellCount, bool countsClusters);
    // Steps never go back: a sample at the step of the last one (a click
    // between two frames) follows it.
    void add(std::uint64_t step, const ObservedValues& values);

    std::size_t size() const { return steps_.size(); }
    bool empty() const { return steps_.empty(); }
    std::uint64_t cellCount() const { return cellCount_; }
    bool countsClusters() const { return countsClusters_; }
    const std::vector<std::uint64_t>& steps() const { return steps_; }
    const std::vector<double>& onesFractions() const { return onesFractions_; }
    const std::vector<double>& activeBonds() const { return activeBonds_; }
    ObservedValues values(std::size_t k) const;

private:
    void thin();

    std::size_t mostSamples_;
    std::uint64_t cellCount_ = 1;
    bool countsClusters_ = false;
    std::vector<std::uint64_t> steps_;
    std::vector<double> onesFractions_;
    std::vector<double> activeBonds_;
    // The other observables, in the order of ObservedValues.
    struct Rest {
        std::uint64_t clusters;
        double largestCluster;
        double persistence;
        double autocorrelation;
    };
    std::vector<Rest> rest_;
};
