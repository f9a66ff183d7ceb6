#include "model/engine.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "model/random.h"
#include "model/sitechoice.h"

namespace {

// Sites are drawn this many steps ahead of the step that applies them, so the
// cells they touch are already on their way into the cache.
constexpr std::uint64_t kLookahead = 16;

// Lattices beyond this many cells live mostly outside the processor's own
// caches: every column of the block is then fetched ahead, not just the pair.
constexpr std::uint64_t kFarMemoryCells = std::uint64_t(1) << 20;

// The generator of nextRandom, s -> multiplier s + increment modulo 2^32, advanced
// by one, two and three draws: the three draws of a step are then three
// independent products of the same state, not a chain of three. Being
// constants, they take no registers in the step loop.
struct AffineStep {
    std::uint32_t multiplier;
    std::uint32_t increment;
};
constexpr AffineStep kOneDraw{kGeneratorMultiplier, kGeneratorIncrement};
constexpr AffineStep followedByOneDraw(AffineStep step)
{
    return {step.multiplier * kOneDraw.multiplier, step.increment * kOneDraw.multiplier + kOneDraw.increment};
}
constexpr AffineStep kTwoDraws = followedByOneDraw(kOneDraw);
constexpr AffineStep kThreeDraws = followedByOneDraw(kTwoDraws);
constexpr AffineStep kFourDraws = followedByOneDraw(kThreeDraws);

inline std::uint32_t advance(std::uint32_t state, AffineStep step) { return state * step.multiplier + step.increment; }

// The draw a generator state gives: bits 16 to 30, as nextRandom takes them.
inline std::uint32_t drawOf(std::uint32_t state) { return (state >> 16) & 0x7FFFu; }

}  // namespace

StepEngine::StepEngine(Lattice cells, std::uint32_t width, std::uint32_t height, float probBelief)
    : height_(height),
      farMemory_(std::uint64_t(width) * height > kFarMemoryCells),
      drawsForPersuasion_(drawsForPersuasion(probBelief)),
      persuadingDraws_(0),
      columnScale_(siteScale(width)),
      rowScale_(siteScale(height)),
      zeros_(height, 0),
      ones_(height, 1),
      columns_(std::size_t(width) * 2),
      rows_(std::size_t(height) * 2)
{
    // Column plans: coin 0 pairs with the right-hand neighbour (the left one
    // in the last column), coin 1 with a neighbour in the same column.
    const ColumnPlan noPartner{zeros_.data(), ones_.data(), zeros_.data(), zeros_.data()};
    unpersuaded_ = noPartner;
    // drawBelow grows no truer as the draw grows, so the persuading draws are those below a limit.
    while (persuadingDraws_ <= 32767 && drawBelow(static_cast<int>(persuadingDraws_), probBelief))
        ++persuadingDraws_;
    for (std::uint32_t i = 0; i < width; ++i) {
        if (width == 1) {
            columns_[2 * i] = noPartner;
        } else {
            const std::uint32_t first = i + 1 == width ? i - 1 : i;
            columns_[2 * i] = {cells[first], cells[first + 1], cells[first > 0 ? first - 1 : 0],
                               cells[std::min(first + 2, width - 1)]};
        }
        if (height == 1)
            columns_[2 * i + 1] = noPartner;
        else
            columns_[2 * i + 1] = {cells[i], cells[i], cells[i > 0 ? i - 1 : 0], cells[std::min(i + 1, width - 1)]};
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

void StepEngine::run(std::uint64_t steps, std::uint32_t& generatorState) const
{
    // A single row is never far: it holds at most kMaxLatticeSide cells.
    if (height_ == 1)
        runPersuading<std::uint8_t, false>(steps, generatorState);
    else if (farMemory_)
        runPersuading<std::uint16_t, true>(steps, generatorState);
    else
        runPersuading<std::uint16_t, false>(steps, generatorState);
}

template <typename Span, bool FarMemory>
void StepEngine::runPersuading(std::uint64_t steps, std::uint32_t& generatorState) const
{
    if (drawsForPersuasion_)
        runWith<Span, FarMemory, true>(steps, generatorState);
    else
        runWith<Span, FarMemory, false>(steps, generatorState);
}

template <typename Span, bool FarMemory, bool Persuasion>
void StepEngine::runWith(std::uint64_t steps, std::uint32_t& generatorState) const
{
    // Locals, so that the stores into the lattice cannot make the compiler
    // read any of them again.
    std::uint32_t state = generatorState;
    const std::uint64_t columnScale = columnScale_;
    const std::uint64_t rowScale = rowScale_;
    const ColumnPlan* const columns = columns_.data();
    const RowPlan* const rows = rows_.data();
    const ColumnPlan* const unpersuaded = &unpersuaded_;
    const std::uint32_t persuadingDraws = persuadingDraws_;

    const auto drawSite = [&]() {
        const std::uint32_t afterColumn = advance(state, kOneDraw);
        const std::uint32_t afterRow = advance(state, kTwoDraws);
        const std::uint32_t afterCoin = advance(state, kThreeDraws);
        const std::uint32_t coin = drawOf(afterCoin) & 1;
        const std::uint32_t i = scaleDraw(drawOf(afterColumn), columnScale);
        const std::uint32_t j = scaleDraw(drawOf(afterRow), rowScale);
        const ColumnPlan* column = &columns[2 * i + coin];
        if (Persuasion) {
            state = advance(state, kFourDraws);
            // An unpersuaded pair keeps its row, whose pair rows lie within
            // the sentinels. A select, not a branch: the draw is not foreseeable.
            column = drawOf(state) < persuadingDraws ? column : unpersuaded;
        } else {
            state = afterCoin;
        }
        const Site site{column, &rows[2 * j + coin]};
        __builtin_prefetch(site.column->pairFirst + site.row->pairFirst, 1);
        if (FarMemory) {
            __builtin_prefetch(site.column->pairLast + site.row->pairFirst, 1);
            __builtin_prefetch(site.column->blockLeft + site.row->pairFirst, 1);
            __builtin_prefetch(site.column->blockRight + site.row->pairFirst, 1);
        }
        return site;
    };

    const auto apply = [](const Site& site) {
        // Copies, so that the stores below cannot make the compiler read the plans again.
        const ColumnPlan column = *site.column;
        const RowPlan row = *site.row;
        const std::uint8_t value = column.pairFirst[row.pairFirst];
        if (column.pairLast[row.pairLast] != value)
            return;
        const Span fill = static_cast<Span>(value * static_cast<Span>(0x0101));
        for (std::uint8_t* blockColumn : {column.blockLeft, column.pairFirst, column.pairLast, column.blockRight}) {
            std::memcpy(blockColumn + row.spanLow, &fill, sizeof fill);
            std::memcpy(blockColumn + row.spanHigh, &fill, sizeof fill);
        }
    };

    Site ahead[kLookahead];
    const std::uint64_t primed = std::min(steps, kLookahead);
    for (std::uint64_t k = 0; k < primed; ++k)
        ahead[k] = drawSite();
    // Each step applies the site drawn kLookahead steps earlier and draws a
    // new one into its slot; the last kLookahead steps only apply.
    for (std::uint64_t k = 0; k < steps - primed; ++k) {
        Site& slot = ahead[k % kLookahead];
        const Site site = slot;
        slot = drawSite();
        apply(site);
    }
    for (std::uint64_t k = steps - primed; k < steps; ++k)
        apply(ahead[k % kLookahead]);
    generatorState = state;
}
