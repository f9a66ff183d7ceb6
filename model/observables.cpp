#include "model/observables.h"

#include <algorithm>
#include <cstring>

// Both inlined into the count's loop, where nearly all their calls are.
[[gnu::always_inline]] inline std::uint32_t ClusterCounter::root(std::uint32_t node)
{
    std::uint32_t top = node;
    while (parent_[top] >= 0)
        top = std::uint32_t(parent_[top]);
    while (parent_[node] >= 0) {
        const std::uint32_t next = std::uint32_t(parent_[node]);
        parent_[node] = std::int32_t(top);
        node = next;
    }
    return top;
}

[[gnu::always_inline]] inline std::uint32_t ClusterCounter::link(std::uint32_t kept, std::uint32_t joined)
{
    // The smaller group goes under the larger.
    if (parent_[kept] > parent_[joined])
        std::swap(kept, joined);
    parent_[kept] += parent_[joined];
    parent_[joined] = std::int32_t(kept);
    return kept;
}

bool ClusterCounter::join(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t top = root(a);
    const std::uint32_t other = root(b);
    if (top != other)
        link(top, other);
    return top != other;
}

ClusterCount ClusterCounter::count(Lattice cells, std::uint32_t width, std::uint32_t height, Boundary boundary)
{
    // At most a group for every cell; kept from count to count, so that
    // later counts touch no new memory.
    const std::size_t cellCount = std::size_t(width) * height;
    if (parent_.size() < cellCount)
        parent_.resize(cellCount);
    previous_.resize(height);
    current_.resize(height);
    const bool wrapsColumns = bondsWrap(width, boundary);
    const bool wrapsRows = bondsWrap(height, boundary);
    std::uint32_t groups = 0;
    std::uint64_t clusters = 0;
    std::size_t previousRuns = 0;
    for (std::uint32_t i = 0; i < width; ++i) {
        const std::uint8_t* column = cells[i];
        // The last row of every run of equal cells, without a branch on the
        // cells, which a random lattice would make unforeseeable.
        std::size_t runs = 0;
        for (std::uint32_t j = 1; j < height; ++j) {
            current_[runs].last = j - 1;
            runs += column[j] != column[j - 1];
        }
        current_[runs++].last = height - 1;
        // A run joins the group of every run of the column before that
        // shares a row with it and holds its opinion; a run that meets none
        // starts a group.
        std::size_t b = 0;
        std::uint32_t first = 0;
        for (std::size_t a = 0; a < runs; ++a) {
            Run& run = current_[a];
            const std::uint8_t value = column[run.last];
            std::int64_t group = -1;
            // The runs of the column before from the one that holds this
            // run's first row to the one that holds its last.
            for (; b < previousRuns; ++b) {
                const Run& touching = previous_[b];
                if (cells[i - 1][touching.last] == value) {
                    const std::uint32_t top = root(touching.group);
                    if (group < 0) {
                        group = top;
                    } else if (top != std::uint32_t(group)) {
                        group = link(std::uint32_t(group), top);
                        --clusters;
                    }
                }
                // One that goes on past this run touches the next run too.
                if (touching.last > run.last)
                    break;
                if (touching.last == run.last) {
                    ++b;
                    break;
                }
            }
            const std::int32_t size = std::int32_t(run.last - first + 1);
            if (group < 0) {
                group = groups++;
                parent_[std::size_t(group)] = -size;
                ++clusters;
            } else {
                parent_[std::size_t(group)] -= size;
            }
            run.group = std::uint32_t(group);
            first = run.last + 1;
        }
        // Round the top and bottom: the column's first and last runs.
        if (wrapsRows && runs > 1 && column[0] == column[height - 1])
            clusters -= join(current_[0].group, current_[runs - 1].group);
        if (i == 0 && wrapsColumns)
            firstColumn_.assign(current_.begin(), current_.begin() + std::ptrdiff_t(runs));
        std::swap(previous_, current_);
        previousRuns = runs;
    }
    // Round the sides: the last column's runs with the first column's, row
    // by row where the two cells agree.
    if (wrapsColumns) {
        const std::uint8_t* const last = cells[width - 1];
        for (std::size_t a = 0, b = 0, j = 0; j < height; ++j) {
            a += previous_[a].last < j;
            b += firstColumn_[b].last < j;
            if (last[j] == cells[0][j])
                clusters -= join(previous_[a].group, firstColumn_[b].group);
        }
    }
    std::int32_t largest = 0;
    for (std::uint32_t group = 0; group < groups; ++group)
        largest = std::min(largest, parent_[group]);
    return {clusters, std::uint64_t(-std::int64_t(largest))};
}

ClusterCount countClusters(Lattice cells, std::uint32_t width, std::uint32_t height, Boundary boundary)
{
    return ClusterCounter().count(cells, width, height, boundary);
}

LatticeObservables::LatticeObservables(Lattice cells, std::uint32_t width, std::uint32_t height, Boundary boundary)
    : cells_(cells),
      width_(width),
      height_(height),
      boundary_(boundary),
      wrapsColumns_(bondsWrap(width, boundary)),
      wrapsRows_(bondsWrap(height, boundary)),
      cellCount_(std::uint64_t(width) * height),
      bondCount_(latticeBondCount(width, height, boundary)),
      history_((std::size_t(width) / 4 + 2) * height + 4)
{
    counts_.unchanged = cellCount_;
    for (std::uint32_t i = 0; i < width; ++i)
        for (std::uint32_t j = 0; j < height; ++j) {
            history_[std::size_t(i / 4) * height + j] |= std::uint8_t(cells[i][j] << (i % 4));
            counts_.ones += cells[i][j];
            if (i + 1 < width)
                counts_.activeBonds += cells[i][j] != cells[i + 1][j];
            if (j + 1 < height)
                counts_.activeBonds += cells[i][j] != cells[i][j + 1];
        }
    counts_.activeBonds += activeWrappingBonds();
}

std::uint64_t LatticeObservables::activeWrappingBonds() const
{
    std::uint64_t bonds = 0;
    if (wrapsColumns_) {
        const std::uint8_t* const first = cells_[0];
        const std::uint8_t* const last = cells_[width_ - 1];
        for (std::uint32_t j = 0; j < height_; ++j)
            bonds += first[j] ^ last[j];
    }
    if (wrapsRows_)
        for (std::uint32_t i = 0; i < width_; ++i)
            bonds += cells_[i][0] ^ cells_[i][height_ - 1];
    return bonds;
}

namespace {

// The marks of the rows from j of a group of four columns, as many rows as
// Word has bytes, turned into their history (a byte a row: bits 0 to 3 the
// opinions at step 0, bits kChanged to kChanged + 3 whether they changed),
// and cleared; adds the cells that differ from step 0 and those that
// changed. Each byte of a word is a row, its bits kept apart by masks.
template <typename Word, unsigned kChanged>
void foldMarkedRows(std::uint8_t* const column[4], std::uint8_t* history, std::uint32_t j, std::uint32_t& flipped,
                    std::uint32_t& changed)
{
    constexpr Word lanes = Word(~Word(0)) / 0xFF;
    constexpr Word nibbles = lanes * 0x0F;
    Word now = 0;
    Word writtenZero = 0;
    Word writtenOne = 0;
    for (unsigned c = 0; c < 4; ++c) {
        Word cells;
        std::memcpy(&cells, column[c] + j, sizeof cells);
        now |= (cells & lanes) << c;
        writtenZero |= (cells >> 1 & lanes) << c;
        writtenOne |= (cells >> 2 & lanes) << c;
        cells &= lanes;
        std::memcpy(column[c] + j, &cells, sizeof cells);
    }
    Word bytes;
    std::memcpy(&bytes, history + j, sizeof bytes);
    const Word start = bytes & nibbles;
    bytes |= ((writtenOne & ~start) | (writtenZero & start)) << kChanged;
    std::memcpy(history + j, &bytes, sizeof bytes);
    // The bits of the cells that differ beside those of the cells that
    // changed, each four counted in place, then the bytes' counts summed.
    Word bits = ((now ^ bytes) & nibbles) | (bytes & ~nibbles);
    bits -= (bits >> 1) & (lanes * 0x55);
    bits = (bits & (lanes * 0x33)) + ((bits >> 2) & (lanes * 0x33));
    constexpr unsigned top = 8 * (sizeof(Word) - 1);
    flipped += std::uint32_t(((bits & nibbles) * lanes) >> top);
    changed += std::uint32_t(((bits >> 4 & nibbles) * lanes) >> top);
}

}  // namespace

void LatticeObservables::countMarked()
{
    // A cell changed when it was written with the opinion it did not hold
    // at step 0. A group of four columns at a time, eight rows at once:
    // columns past the lattice's last read and write zeros of their own.
    std::uint32_t flipped = 0;
    std::uint32_t changed = 0;
    std::vector<std::uint8_t> beyond(width_ % 4 ? height_ : 0);
    for (std::uint32_t first = 0; first < width_; first += 4) {
        std::uint8_t* column[4];
        for (std::uint32_t c = 0; c < 4; ++c)
            column[c] = first + c < width_ ? cells_[first + c] : beyond.data();
        std::uint8_t* const history = history_.data() + std::size_t(first / 4) * height_;
        std::uint32_t j = 0;
        for (; j + 8 <= height_; j += 8)
            foldMarkedRows<std::uint64_t, kChanged>(column, history, j, flipped, changed);
        for (; j < height_; ++j)
            foldMarkedRows<std::uint8_t, kChanged>(column, history, j, flipped, changed);
    }
    // The lattice's columns lie one after the other: passed over once, in
    // loops over bytes that compile to vector instructions. A lattice has at
    // most kMaxLatticeCells cells, so the counts fit in 32 bits.
    const std::uint8_t* const cells = cells_[0];
    const std::size_t cellCount = cellCount_;
    const std::size_t acrossEnd = cellCount - std::min<std::size_t>(cellCount, height_);
    std::uint32_t ones = 0;
    std::uint32_t bonds = 0;
    for (std::size_t k = 0; k < acrossEnd; ++k) {
        ones += cells[k];
        bonds += (cells[k] ^ cells[k + 1]) + (cells[k] ^ cells[k + height_]);
    }
    for (std::size_t k = acrossEnd; k + 1 < cellCount; ++k) {
        ones += cells[k];
        bonds += cells[k] ^ cells[k + 1];
    }
    ones += cells[cellCount - 1];
    // No bond joins a column's last cell to the next column's first.
    for (std::size_t k = height_; k < cellCount; k += height_)
        bonds -= cells[k - 1] ^ cells[k];
    ObservedCounts counts;
    counts.ones = ones;
    counts.activeBonds = bonds + activeWrappingBonds();
    counts.flipped = flipped;
    counts.unchanged = cellCount_ - changed;
    // The lattice may have changed: a count of clusters is not reused.
    counts.changes = counts_.changes + 1;
    counts_ = counts;
}

ClusterCount LatticeObservables::clusters() const
{
    if (clustersAt_ != counts_.changes) {
        clusters_ = counter_.count(cells_, width_, height_, boundary_);
        clustersAt_ = counts_.changes;
    }
    return clusters_;
}

ObservedValues observedValues(const ObservedCounts& counts, const ClusterCount& clusters, std::uint64_t cellCount,
                              std::uint64_t bondCount)
{
    const double cells = double(cellCount);
    ObservedValues values;
    values.onesFraction = double(counts.ones) / cells;
    values.activeBonds = bondCount ? double(counts.activeBonds) / double(bondCount) : 0;
    values.clusters = clusters.clusters;
    values.largestCluster = double(clusters.largest) / cells;
    values.persistence = double(counts.unchanged) / cells;
    values.autocorrelation = (cells - 2 * double(counts.flipped)) / cells;
    return values;
}

ObservedValues observedValues(const LatticeObservables& observed)
{
    return observedValues(observed.counts(), observed.clusters(), observed.cellCount(), observed.bondCount());
}

namespace {

// The counts in a fixed order, each 8 bytes, lowest byte first.
std::uint64_t* countFields(ObservedCounts& counts, std::size_t k)
{
    std::uint64_t* const fields[] = {&counts.ones, &counts.activeBonds, &counts.unchanged, &counts.flipped,
                                     &counts.changes};
    return fields[k];
}
constexpr std::size_t kCountFields = 5;

}  // namespace

std::vector<std::uint8_t> LatticeObservables::savedState() const
{
    std::vector<std::uint8_t> bytes;
    ObservedCounts counts = counts_;
    for (std::size_t k = 0; k < kCountFields; ++k)
        for (int shift = 0; shift < 64; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(*countFields(counts, k) >> shift));
    bytes.insert(bytes.end(), history_.begin(), history_.end());
    return bytes;
}

bool LatticeObservables::restoreState(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() != kCountFields * 8 + history_.size())
        return false;
    for (std::size_t k = 0; k < kCountFields; ++k) {
        std::uint64_t value = 0;
        for (int b = 7; b >= 0; --b)
            value = value << 8 | bytes[k * 8 + std::size_t(b)];
        *countFields(counts_, k) = value;
    }
    std::copy(bytes.begin() + kCountFields * 8, bytes.end(), history_.begin());
    clustersAt_ = ~std::uint64_t(0);
    return true;
}
