#include "model/engine.h"

#include <algorithm>
#include <cstring>

#include "model/engineloop.h"

namespace {

// Lattices beyond this many cells live mostly outside the processor's own
// caches: every column of the block is then fetched ahead, not just the pair.
constexpr std::uint64_t kFarMemoryCells = std::uint64_t(1) << 20;

}  // namespace

StepEngine::StepEngine(Lattice cells, std::uint32_t width, std::uint32_t height, float probBelief,
                       SiteChoice sites, Boundary boundary)
    : width_(width),
      height_(height),
      probBelief_(probBelief),
      sites_(sites),
      farMemory_(std::uint64_t(width) * height > kFarMemoryCells),
      wraps_(false),
      unwindowed_(false),
      zeros_(height, 0),
      ones_(height, 1),
      columns_(std::size_t(width) * 2),
      columnIndices_(std::size_t(width) * 2),
      rows_(std::size_t(height) * 2)
{
    const bool periodic = boundary == Boundary::Periodic;
    // The neighbours of column or row k on a side of n: on open edges the
    // last one's partner lies before it and blocks stop at the sides; on
    // periodic ones they wrap.
    const auto before = [periodic](std::uint32_t k, std::uint32_t n) {
        return k > 0 ? k - 1 : periodic ? n - 1 : 0;
    };
    const auto after = [periodic](std::uint32_t k, std::uint32_t n) {
        return k + 1 < n ? k + 1 : periodic ? 0 : n - 1;
    };

    // Column plans: coin 0 pairs with the right-hand neighbour, coin 1 with a
    // neighbour in the same column.
    const ColumnPlan noPartner{zeros_.data(), ones_.data(), zeros_.data(), zeros_.data()};
    unpersuaded_ = noPartner;
    for (std::uint32_t i = 0; i < width; ++i) {
        if (width == 1) {
            columns_[2 * i] = noPartner;
        } else {
            const std::uint32_t first = i + 1 == width && !periodic ? i - 1 : i;
            const std::uint32_t last = after(first, width);
            columnIndices_[2 * i] = {first, last, before(first, width), after(last, width)};
        }
        if (height == 1)
            columns_[2 * i + 1] = noPartner;
        else
            columnIndices_[2 * i + 1] = {i, i, before(i, width), after(i, width)};
    }
    for (std::size_t k = 0; k < columns_.size(); ++k) {
        const ColumnIndices& at = columnIndices_[k];
        if (columns_[k].pairFirst != zeros_.data())
            columns_[k] = {cells[at.pairFirst], cells[at.pairLast], cells[at.blockLeft], cells[at.blockRight]};
    }

    // Row plans: the block's rows run from low to high, clamped; they are
    // covered by a span starting at low and one ending at high, which overlap
    // or coincide when the block is short. A single-row lattice has spans of
    // one cell, every other lattice spans of two. On periodic edges a block
    // that covers every row of a column takes them all; one that reaches
    // past the top or bottom row wraps.
    const std::uint32_t span = height == 1 ? 1 : 2;
    const auto rowPlan = [&](std::uint32_t first, std::uint32_t last) {
        const std::uint32_t rows = last - first + 3;
        if (periodic && rows >= height)
            return RowPlan{first, last % height, 0, height - span};
        if (periodic && (first == 0 || last + 1 >= height)) {
            wraps_ = true;
            return RowPlan{first, last % height, 1, 0};
        }
        const std::uint32_t low = first > 0 ? first - 1 : 0;
        const std::uint32_t high = std::min(last + 1, height - 1);
        return RowPlan{first, last, low, high + 1 - span};
    };
    for (std::uint32_t j = 0; j < height; ++j) {
        rows_[2 * j] = rowPlan(j, j);
        if (height == 1) {
            rows_[2 * j + 1] = RowPlan{0, 0, 0, 0};
        } else {
            const std::uint32_t first = j + 1 == height && !periodic ? j - 1 : j;
            rows_[2 * j + 1] = rowPlan(first, first + 1);
        }
    }

    // A window of four cells within the column holds the block's rows, low
    // to high: from low, or from the column's last four rows near its top.
    markedRows_.reserve(rows_.size());
    for (const RowPlan& row : rows_) {
        MarkedRowPlan marked{row.pairFirst, row.pairLast, 0, 0};
        const std::uint32_t low = row.spanLow;
        const std::uint32_t high = row.spanHigh + span - 1;
        // A plan that wraps has its spans the wrong way round (RowPlan).
        if (height >= 4 && low <= row.spanHigh) {
            marked.first = std::min(low, height - 4);
            std::uint8_t inBlock[4];
            for (std::uint32_t k = 0; k < 4; ++k)
                inBlock[k] = low <= marked.first + k && marked.first + k <= high ? 0xFF : 0;
            std::memcpy(&marked.inBlock, inBlock, sizeof inBlock);
        }
        unwindowed_ = unwindowed_ || marked.inBlock == 0;
        markedRows_.push_back(marked);
    }
}

// Instantiated in markingengine.cpp.
extern template void StepEngine::runMarking(std::uint64_t steps, OriginalGenerator& generator,
                                            LatticeObservables& observed) const;

template void StepEngine::run(std::uint64_t steps, OriginalGenerator& generator) const;
template void StepEngine::run(std::uint64_t steps, OriginalGenerator& generator, LatticeObservables& observed) const;

void StepEngine::run(std::uint64_t steps, std::uint32_t& generatorState) const
{
    OriginalGenerator generator(generatorState);
    run(steps, generator);
    generatorState = generator.state;
}
