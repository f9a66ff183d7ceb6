/*
 * Records a run's samples in parallel arrays that share one index: add appends to each array, and
 * when the count passes the bound, thin halves each array the same way. values reassembles one
 * sample from those arrays.
 */
#include "model/observedseries.h"

#include <cassert>

namespace {

// Keeps the elements at even indices and the last one.
template <typename T>
void keepEveryOther(std::vector<T>& items)
{
    // For example, 5 items keep indices 0, 2, 4 and 4 items keep 0, 2, 3. Because kept never
    // passes k, the copy is done in place without overwriting an unread item.
    const std::size_t count = items.size();
    std::size_t kept = 0;
    for (std::size_t k = 0; k < count; ++k)
        if (k % 2 == 0 || k + 1 == count)
            items[kept++] = items[k];
    items.resize(kept);
}

}  // namespace

void ObservedSeries::restart(std::uint64_t cellCount, bool countsClusters)
{
    cellCount_ = cellCount;
    countsClusters_ = countsClusters;
    steps_.clear();
    onesFractions_.clear();
    activeBonds_.clear();
    rest_.clear();
}

void ObservedSeries::add(std::uint64_t step, const ObservedValues& values)
{
    // Equal steps are allowed.
    assert((steps_.empty() || step >= steps_.back()) && "a sample before the last one");
    steps_.push_back(step);
    onesFractions_.push_back(values.onesFraction);
    activeBonds_.push_back(values.activeBonds);
    rest_.push_back({values.clusters, values.largestCluster, values.persistence, values.autocorrelation});
    // This runs at mostSamples_ + 1 samples. With 100001 samples, the last index 100000 is even,
    // so 50001 are kept.
    if (steps_.size() > mostSamples_)
        thin();
}

ObservedValues ObservedSeries::values(std::size_t k) const
{
    ObservedValues values;
    values.onesFraction = onesFractions_[k];
    values.activeBonds = activeBonds_[k];
    values.clusters = rest_[k].clusters;
    values.largestCluster = rest_[k].largestCluster;
    values.persistence = rest_[k].persistence;
    values.autocorrelation = rest_[k].autocorrelation;
    return values;
}

void ObservedSeries::thin()
{
    // Each array is thinned alike, so index k still names the same sample in all of them.
    keepEveryOther(steps_);
    keepEveryOther(onesFractions_);
    keepEveryOther(activeBonds_);
    keepEveryOther(rest_);
}
