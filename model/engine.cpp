#include "model/engine.h"

#include "model/engineloop.h"

namespace {

// Lattices beyond this many cells live mostly outside the processor's own
// caches: every column of the block is then fetched ahead, not just the pair.
constexpr std::uint64_t kFarMemoryCells = std::uint64_t(1) << 20;

}  // namespace

StepEngine::StepEngine(Lattice cells, std::uint32_t width, std::uint32_t height, float probBelief,
                       SiteChoice sites)
    : width_(width),
      height_(height),
      probBelief_(probBelief),
      sites_(sites),
      farMemory_(std::uint64_t(width) * height > kFarMemoryCells),
      zeros_(height, 0),
      ones_(height, 1),
      columns_(std::size_t(width) * 2),
      columnIndices_(std::size_t(width) * 2),
      rows_(std::size_t(height) * 2),
      markedColumns_(std::size_t(width) * 2)
{
    // Column plans: coin 0 pairs with the right-hand neighbour (the left one
    // in the last column), coin 1 with a neighbour in the same column.
    const ColumnPlan noPartner{zeros_.data(), ones_.data(), zeros_.data(), zeros_.data()};
    unpersuaded_ = noPartner;
    for (std::uint32_t i = 0; i < width; ++i) {
        if (width == 1) {
            columns_[2 * i] = noPartner;
        } else {
            const std::uint32_t first = i + 1 == width ? i - 1 : i;
            columnIndices_[2 * i] = {first, first + 1, first > 0 ? first - 1 : 0, std::min(first + 2, width - 1)};
        }
        if (height == 1)
            columns_[2 * i + 1] = noPartner;
        else
            columnIndices_[2 * i + 1] = {i, i, i > 0 ? i - 1 : 0, std::min(i + 1, width - 1)};
    }
    for (std::size_t k = 0; k < columns_.size(); ++k) {
        const ColumnIndices& at = columnIndices_[k];
        if (columns_[k].pairFirst != zeros_.data())
            columns_[k] = {cells[at.pairFirst], cells[at.pairLast], cells[at.blockLeft], cells[at.blockRight]};
        // Never marked without a partner: its pair never agrees.
        markedColumns_[k] = markedColumns(at.blockLeft, at.blockRight);
    }

    // Row plans: the block's rows run from low to high, clamped; they are
    // covered by a span starting at low and one ending at high, which overlap
    // or coincide when the block is short. A single-row lattice has spans of
    // one cell, every other lattice spans of two.
    const std::uint32_t span = height == 1 ? 1 : 2;
    const auto rowPlan = [&](std::uint32_t first, std::uint32_t last) {
        const std::uint32_t low = first > 0 ? first - 1 : 0;
        const std::uint32_t high = std::min(last + 1, height - 1);
        return RowPlan{first, last, low, high + 1 - span};
    };
    for (std::uint32_t j = 0; j < height; ++j) {
        rows_[2 * j] = rowPlan(j, j);
        if (height == 1) {
            rows_[2 * j + 1] = RowPlan{0, 0, 0, 0};
        } else {
            const std::uint32_t first = j + 1 == height ? j - 1 : j;
            rows_[2 * j + 1] = rowPlan(first, first + 1);
        }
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
