/*
 * Keeps the run's observables and their series in step with the lattice the program steps. follow
 * restarts the record whenever the block of cells, the size or the edges differ from those last
 * seen, and restart builds fresh observables and samples them as step 0. sample and flipCell add
 * points timed from the count at the restart. Clusters are counted only in a series restarted for
 * a lattice of at most kMostClusteredCells cells.
 */
#include "shell/runrecord.h"

void RunRecord::restart(Lattice cells, std::uint32_t width, std::uint32_t height, Boundary boundary,
                        std::uint64_t stepCount)
{
    observed_.emplace(cells, width, height, boundary);
    cells_ = cells;
    // The address of the cells' block is what tells a lattice made anew from the one already
    // followed.
    block_ = cells[0];
    width_ = width;
    height_ = height;
    boundary_ = boundary;
    startCount_ = stepCount;
    series_.restart(observed_->cellCount(), observed_->cellCount() <= kMostClusteredCells);
    sample(stepCount);
}

void RunRecord::follow(Lattice cells, std::uint32_t width, std::uint32_t height, Boundary boundary,
                       std::uint64_t stepCount)
{
    if (!observed_ || cells[0] != block_ || width != width_ || height != height_ || boundary != boundary_)
        restart(cells, width, height, boundary, stepCount);
}

void RunRecord::sample(std::uint64_t stepCount)
{
    // Without cluster counting, the values are built from the kept counts with an empty
    // ClusterCount, so no pass over the lattice is made.
    ObservedValues values = series_.countsClusters()
                                ? observedValues(*observed_)
                                : observedValues(observed_->counts(), ClusterCount{}, observed_->cellCount(),
                                                 observed_->bondCount());
    // Points are timed from the restart: a record restarted at count 1000 and sampled at 1500 adds
    // a point at 500.
    series_.add(stepCount - startCount_, values);
}

void RunRecord::flipCell(std::uint32_t i, std::uint32_t j, std::uint64_t stepCount)
{
    {
        // The writer goes out of scope before sample reads the observables. The flip turns 0 into
        // 1 and any other value into 0.
        LatticeObservables::Writer writer(*observed_);
        writer.set(&cells_[i][j], i, j, cells_[i][j] == 0 ? 1 : 0);
    }
    sample(stepCount);
}
