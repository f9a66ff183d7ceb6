#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/lattice.h"
#include "model/persuasion.h"

// What studies of two-opinion lattice models measure, over the lattice's
// nearest-neighbour bonds: (i, j)-(i + 1, j) and (i, j)-(i, j + 1); with
// periodic edges also those that wrap round, from the last column to column
// 0 and from the top row to row 0, each pair of cells counted once.

// Whether bonds wrap round a side of n cells: on a side of 2 the wrapping
// bond joins the very pair the inner one does, on a side of 1 a cell to itself.
inline bool bondsWrap(std::uint32_t side, Boundary boundary)
{
    return boundary == Boundary::Periodic && side >= 3;
}

// The number of those bonds on a width x height lattice.
inline std::uint64_t latticeBondCount(std::uint32_t width, std::uint32_t height, Boundary boundary = Boundary::Open)
{
    const std::uint64_t alongRow = width - 1 + (bondsWrap(width, boundary) ? 1 : 0);
    const std::uint64_t alongColumn = height - 1 + (bondsWrap(height, boundary) ? 1 : 0);
    return alongRow * height + alongColumn * width;
}

// The connected groups of equal opinion under those bonds: how many, and the
// cells of the largest.
struct ClusterCount {
    std::uint64_t clusters = 0;
    std::uint64_t largest = 0;
};

// Counts clusters in one pass over the lattice: the runs of equal cells of
// each column, joined with the touching runs of the column before
// (union-find over runs, no recursion), and on periodic edges the first and
// last runs of a column and the runs of the last column with those of the
// first. Its memory is kept for the next count.
class ClusterCounter {
public:
    ClusterCount count(Lattice cells, std::uint32_t width, std::uint32_t height, Boundary boundary = Boundary::Open);

private:
    struct Run {
        std::uint32_t last;
        std::uint32_t group;
    };
    std::uint32_t root(std::uint32_t node);
    // Puts two groups, each at its root, together; returns the new root.
    std::uint32_t link(std::uint32_t kept, std::uint32_t joined);
    // Puts the groups of nodes a and b together; true when they were apart.
    bool join(std::uint32_t a, std::uint32_t b);

    // A group's parent, or minus its size at its root. A lattice has at most
    // kMaxLatticeCells cells, so groups and sizes fit.
    std::vector<std::int32_t> parent_;
    std::vector<Run> previous_;
    std::vector<Run> current_;
    // The first column's runs, which the last column's meet on periodic edges.
    std::vector<Run> firstColumn_;
};

// The same with a counter of its own.
ClusterCount countClusters(Lattice cells, std::uint32_t width, std::uint32_t height,
                           Boundary boundary = Boundary::Open);

// The counts that the observables are made of.
struct ObservedCounts {
    std::uint64_t ones = 0;
    // Bonds whose two cells disagree.
    std::uint64_t activeBonds = 0;
    // Cells whose opinion never changed since step 0.
    std::uint64_t unchanged = 0;
    // Cells whose opinion differs from their opinion at step 0.
    std::uint64_t flipped = 0;
    // Grows whenever a cell changes, so a count of clusters can be reused
    // while it stays.
    std::uint64_t changes = 0;
};

// The share of ones, of active bonds, the persistence (the share of cells
// whose opinion never changed since step 0) and the autocorrelation with
// step 0, kept exact as the stepping engine writes cells: only the cells a
// step writes and their bonds are looked at. It keeps pointers into the
// lattice: the lattice must outlive it and keep its size, and nothing but
// the engine's observing run may change it.
class LatticeObservables {
public:
    // Takes the lattice as it is now as step 0; its bonds wrap round the
    // sides when `boundary` is periodic.
    LatticeObservables(Lattice cells, std::uint32_t width, std::uint32_t height, Boundary boundary = Boundary::Open);

    std::uint64_t cellCount() const { return cellCount_; }
    std::uint64_t bondCount() const { return bondCount_; }
    const ObservedCounts& counts() const { return counts_; }
    ClusterCount clusters() const;

    // The state the steps keep (the counts and every cell's history) as
    // bytes in an order of their own, for a checkpoint of the run, and read
    // back on the same lattice; false, changing nothing, when the bytes do
    // not fit this lattice.
    std::vector<std::uint8_t> savedState() const;
    bool restoreState(const std::vector<std::uint8_t>& bytes);

    // Writes cells for the engine's observing loop, its counts kept apart
    // from the lattice (where a store of a cell could change them) and
    // handed back when the loop ends.
    class Writer {
    public:
        explicit Writer(LatticeObservables& observed)
            : observed_(observed),
              counts_(observed.counts_),
              history_(observed.history_.data()),
              width_(observed.width_),
              height_(observed.height_),
              acrossColumns_(observed.wrapsColumns_ ? std::ptrdiff_t(width_ - 1) * height_ : 0),
              acrossRows_(observed.wrapsRows_ ? std::ptrdiff_t(height_ - 1) : 0)
        {
        }
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        ~Writer() { observed_.counts_ = counts_; }

        // Cell (i, j), at `cell`, takes the opinion `value`, which it may
        // hold already.
        void set(std::uint8_t* cell, std::uint32_t i, std::uint32_t j, std::uint8_t value)
        {
            const std::uint8_t old = *cell;
            if (old == value)
                return;
            // A bond disagrees after the change when the neighbour holds the
            // old opinion, and did before it when the neighbour holds the
            // new one. Beyond a side lies nothing, or with bonds that wrap
            // the cell across the lattice.
            const auto turns = [old](std::uint8_t neighbour) { return 2 * std::uint64_t(neighbour == old) - 1; };
            std::uint64_t bonds = 0;
            if (i > 0)
                bonds += turns(cell[-std::ptrdiff_t(height_)]);
            else if (acrossColumns_)
                bonds += turns(cell[acrossColumns_]);
            if (i + 1 < width_)
                bonds += turns(cell[height_]);
            else if (acrossColumns_)
                bonds += turns(cell[-acrossColumns_]);
            if (j > 0)
                bonds += turns(cell[-1]);
            else if (acrossRows_)
                bonds += turns(cell[acrossRows_]);
            if (j + 1 < height_)
                bonds += turns(cell[1]);
            else if (acrossRows_)
                bonds += turns(cell[-acrossRows_]);
            counts_.activeBonds += bonds;
            *cell = value;
            counts_.ones += 2 * std::uint64_t(value) - 1;
            std::uint8_t& history = history_[historyByte(i, j)];
            const unsigned bit = i & 3;
            counts_.flipped += 2 * std::uint64_t(((history >> bit) & 1) != value) - 1;
            counts_.unchanged -= (history >> (kChanged + bit)) & 1 ? 0 : 1;
            history |= std::uint8_t(1u << (kChanged + bit));
            ++counts_.changes;
        }
        // Whether fillInside can take the block of columns first to last
        // (indices) and rows low to high: the eight rows from the one below
        // it, and the columns on both its sides, lie in the lattice, and the
        // block does not wrap round its sides (which puts first after last).
        bool inside(std::uint32_t first, std::uint32_t last, std::uint32_t low) const
        {
            return first > 0 && first < last && last + 1 < width_ && low > 0 && low + 7 <= height_;
        }
        // The block of 3 or 4 columns from `left` (column `first`) and of
        // rows low to high (at most 4), inside as above, takes the opinion
        // `value`: its columns read and written eight rows in a word, and
        // the bonds that touch the block counted before and after. The
        // columns lie in at most two of the history's groups of four. No
        // branch depends on the block's shape: a block of three columns
        // takes its third column twice, which adds no bond and no change.
        void fillInside(std::uint8_t* left, std::uint32_t first, std::uint32_t columns, std::uint32_t low,
                        std::uint32_t high, std::uint8_t value)
        {
            const std::uint32_t rows = high - low + 1;
            const std::uint64_t fill = value * kBytes;
            // In a word of a column from the row below the block: the
            // block's rows, the rows whose upper bond touches it, and the
            // rows just outside it.
            const std::uint64_t block = (kBytes >> (8 * (8 - rows))) << 8;
            const std::uint64_t lower = kBytes >> (8 * (7 - rows));
            const std::uint64_t outside = 1u | std::uint64_t(1) << (8 * (rows + 1));
            const std::ptrdiff_t step = height_;
            std::uint8_t* const start = left + low - 1;
            std::uint8_t* const last = start + std::ptrdiff_t(columns - 1) * step;
            const std::uint64_t cells0 = word(start);
            const std::uint64_t cells1 = word(start + step);
            const std::uint64_t cells2 = word(start + 2 * step);
            const std::uint64_t cells3 = word(last);
            const std::uint64_t leftCells = word(start - step);
            const std::uint64_t rightCells = word(last + step);
            // Counts in bytes, one for each row, summed at the end.
            std::uint64_t before = ((cells0 ^ leftCells) & block) + ((cells1 ^ cells0) & block) +
                                   ((cells2 ^ cells1) & block) + ((cells3 ^ cells2) & block) +
                                   ((rightCells ^ cells3) & block);
            std::uint64_t after = ((leftCells ^ fill) & block) + ((rightCells ^ fill) & block);
            std::uint64_t changed = 0;
            std::uint64_t away = 0;
            std::uint64_t fresh = 0;
            // The history of the rows from low - 1 of the block's first
            // group and of the next.
            std::uint8_t* const history = history_ + historyByte(first, low - 1);
            std::uint64_t history0 = word(history);
            std::uint64_t history1 = word(history + height_);
            const auto column = [&](std::uint64_t cells, std::uint32_t c, std::uint64_t own) {
                before += (cells ^ (cells >> 8)) & lower & own;
                after += (cells ^ fill) & outside & own;
                const std::uint64_t changes = (cells ^ fill) & block & own;
                // The column's bit in the history's bytes of its group.
                const std::uint32_t position = (first & 3) + c;
                const bool next = position >= 4;
                const unsigned bit = position & 3;
                const std::uint64_t bits = (next ? history1 : history0) >> bit;
                changed += changes;
                away += changes & (bits ^ fill);
                fresh += changes & ~(bits >> kChanged);
                const std::uint64_t marks = changes << (kChanged + bit);
                history0 |= next ? 0 : marks;
                history1 |= next ? marks : 0;
            };
            const std::uint64_t all = ~std::uint64_t(0);
            column(cells0, 0, all);
            column(cells1, 1, all);
            column(cells2, 2, all);
            // A repeated third column adds no bond and no change.
            column(cells3, 3, columns == 4 ? all : 0);
            store(start, (cells0 & ~block) | (fill & block));
            store(start + step, (cells1 & ~block) | (fill & block));
            store(start + 2 * step, (cells2 & ~block) | (fill & block));
            store(last, (cells3 & ~block) | (fill & block));
            store(history, history0);
            store(history + height_, history1);
            const std::uint64_t changedCount = byteSum(changed);
            counts_.activeBonds += byteSum(after) - byteSum(before);
            counts_.ones += value ? changedCount : 0 - changedCount;
            counts_.flipped += 2 * byteSum(away) - changedCount;
            counts_.unchanged -= byteSum(fresh);
            counts_.changes += changedCount;
        }
        // Fetches ahead the history of column i's group from row j.
        void prefetch(std::uint32_t i, std::uint32_t j) const
        {
            __builtin_prefetch(history_ + historyByte(i, j), 1);
        }

    private:
        static constexpr std::uint64_t kBytes = 0x0101010101010101u;
        static std::uint64_t word(const std::uint8_t* at)
        {
            std::uint64_t bytes;
            std::memcpy(&bytes, at, sizeof bytes);
            return bytes;
        }
        static void store(std::uint8_t* at, std::uint64_t bytes) { std::memcpy(at, &bytes, sizeof bytes); }
        // The sum of the bytes of a word whose bytes sum to less than 256.
        static std::uint64_t byteSum(std::uint64_t bytes) { return (bytes * kBytes) >> 56; }
        std::size_t historyByte(std::uint32_t i, std::uint32_t j) const { return std::size_t(i >> 2) * height_ + j; }

        LatticeObservables& observed_;
        ObservedCounts counts_;
        std::uint8_t* history_;
        std::uint32_t width_;
        std::uint32_t height_;
        // From a cell of the first column or row to the one across the
        // lattice, in the last; 0 where bonds do not wrap.
        std::ptrdiff_t acrossColumns_;
        std::ptrdiff_t acrossRows_;
    };

    // Marks, for the engine's loop of a long run, which cells its steps
    // write and with which opinion, and nothing else: no branch on the
    // cells, no memory beside the lattice. While it lives each cell's byte
    // holds, beside its opinion in bit 0, whether it was written with 0
    // (bit 1) and with 1 (bit 2), so that the marks come with the cache
    // lines the steps write anyway; the steps read the opinion as bit 0. A
    // cell changed since step 0 exactly when it was written with the
    // opposite of its opinion at step 0 (its first such write still found
    // that opinion), so when the marks are done with, one pass over the
    // lattice clears them and makes the counts exact again.
    class Marks {
    public:
        explicit Marks(LatticeObservables& observed) : observed_(observed) {}
        Marks(const Marks&) = delete;
        Marks& operator=(const Marks&) = delete;
        ~Marks() { observed_.countMarked(); }

        // What a write of the opinion `value` sets in a cell of a block,
        // beside the bits it keeps (kMarkBits): the opinion and its mark,
        // 0b010 for 0 and 0b101 for 1.
        static constexpr std::uint8_t kMarkBits = 6;
        static std::uint8_t written(std::uint8_t value) { return std::uint8_t(2u + 3u * value); }
        // The same in each byte of a window of four cells.
        static std::uint32_t writtenWindow(std::uint8_t value) { return written(value) * 0x01010101u; }
        // The cell is written with the opinion `value`.
        static void markCell(std::uint8_t* cell, std::uint8_t value)
        {
            *cell = std::uint8_t((*cell & kMarkBits) | written(value));
        }
        // Four cells of a column from `at` are written as `kept` and `set`
        // say: each byte keeps the bits of kept and takes those of set.
        static void markWindow(std::uint8_t* at, std::uint32_t kept, std::uint32_t set)
        {
            std::uint32_t cells;
            std::memcpy(&cells, at, sizeof cells);
            cells = (cells & kept) | set;
            std::memcpy(at, &cells, sizeof cells);
        }

    private:
        LatticeObservables& observed_;
    };

private:
    // The bonds that wrap round the sides and disagree.
    std::uint64_t activeWrappingBonds() const;

    Lattice cells_;
    std::uint32_t width_;
    std::uint32_t height_;
    Boundary boundary_;
    bool wrapsColumns_;
    bool wrapsRows_;
    std::uint64_t cellCount_;
    std::uint64_t bondCount_;
    ObservedCounts counts_;
    // The cells' opinions at step 0 and whether they changed since, in a
    // byte for every row and group of four columns: for cell (i, j), bits
    // i % 4 and kChanged + i % 4 of byte (i / 4) x height + j. A column's
    // eight rows, a byte each in the lattice, so line up with the history of
    // their group once shifted by i % 4, and a block's history is one or two
    // words. It holds a group more than the lattice has, so that a block in
    // the last group reads a next one, and a word's bytes more.
    static constexpr unsigned kChanged = 4;
    std::vector<std::uint8_t> history_;

    // Counts the observables again from the lattice, its history and the
    // marks of written cells in the lattice's bytes, which it clears.
    void countMarked();
    // The last count of clusters and the changes it was made at.
    mutable ClusterCounter counter_;
    mutable ClusterCount clusters_;
    mutable std::uint64_t clustersAt_ = ~std::uint64_t(0);
};

// The observables as the shares the results print.
struct ObservedValues {
    double onesFraction = 0;
    double activeBonds = 0;
    std::uint64_t clusters = 0;
    double largestCluster = 0;
    double persistence = 0;
    double autocorrelation = 0;
};

ObservedValues observedValues(const LatticeObservables& observed);
ObservedValues observedValues(const ObservedCounts& counts, const ClusterCount& clusters, std::uint64_t cellCount,
                              std::uint64_t bondCount);
