/*
 * Advances a lattice whose columns are byte arrays. Each step draws a site and a direction, and
 * when the pair of cells there agree, it copies their value onto a block around them. The
 * constructor precomputes, for each column and row in each direction, the column pointers and row
 * offsets a step touches, folding open and periodic edges and one-wide or one-tall lattices into
 * these plans. run and runSites choose the site choice, write width, far-memory prefetching,
 * persuasion draws and wrap handling up front, so each runWith loop is compiled without those
 * branches.
 */
#include "bench/baselineengine.h"

#include <algorithm>
#include <cstring>

#include "model/pcg64draws.h"

namespace {

// Lattices with more cells than this prefetch all four block columns of a drawn site, not only the
// first pair column.
constexpr std::uint64_t kFarMemoryCells = std::uint64_t(1) << 20;
// The number of drawn sites waiting between being drawn and being applied.
constexpr std::uint64_t kLookahead = 16;

}  // namespace

BaselineEngine::BaselineEngine(Lattice cells, std::uint32_t width, std::uint32_t height, float probBelief,
                               SiteChoice sites, Boundary boundary)
    : width_(width),
      height_(height),
      probBelief_(probBelief),
      sites_(sites),
      farMemory_(std::uint64_t(width) * height > kFarMemoryCells),
      wraps_(false),
      zeros_(height, 0),
      ones_(height, 1),
      columns_(std::size_t(width) * 2),
      rows_(std::size_t(height) * 2)
{
    // A neighbouring index wraps on periodic edges and clamps to the edge itself on open ones:
    // with n = 5, before(0) is 4 when periodic and 0 when open.
    const bool periodic = boundary == Boundary::Periodic;
    const auto before = [periodic](std::uint32_t k, std::uint32_t n) {
        return k > 0 ? k - 1 : periodic ? n - 1 : 0;
    };
    const auto after = [periodic](std::uint32_t k, std::uint32_t n) {
        return k + 1 < n ? k + 1 : periodic ? 0 : n - 1;
    };
    // Pair cells reading 0 and 1 never agree, so a step given this plan changes nothing. It serves
    // for a missing partner and for a step that does not persuade.
    const ColumnPlan noPartner{zeros_.data(), ones_.data(), zeros_.data(), zeros_.data()};
    unpersuaded_ = noPartner;
    const auto columnPlan = [&](std::uint32_t first, std::uint32_t last) {
        return ColumnPlan{cells[first], cells[last], cells[before(first, width)], cells[after(last, width)]};
    };
    // Plan 2i pairs column i with the column after it, for a step along the row, and plan 2i + 1
    // pairs the column with itself. On an open right edge the last column pairs with the one
    // before it.
    for (std::uint32_t i = 0; i < width; ++i) {
        if (width == 1) {
            columns_[2 * i] = noPartner;
        } else {
            const std::uint32_t first = i + 1 == width && !periodic ? i - 1 : i;
            columns_[2 * i] = columnPlan(first, after(first, width));
        }
        columns_[2 * i + 1] = height == 1 ? noPartner : columnPlan(i, i);
    }
    // A block's rows are covered by two overlapping writes of span bytes, at spanLow and at
    // spanHigh; with one row, each write is one byte.
    const std::uint32_t span = height == 1 ? 1 : 2;
    const auto rowPlan = [&](std::uint32_t first, std::uint32_t last) {
        const std::uint32_t rows = last - first + 3;
        // A periodic block as tall as the column is written from row 0 to the last row: for height
        // 3, bytes 0 to 1 and then 1 to 2.
        if (periodic && rows >= height)
            return RowPlan{first, last % height, 0, height - span};
        // A periodic block crossing an edge gets spanLow above spanHigh, which sends apply to
        // fillWrapped.
        if (periodic && (first == 0 || last + 1 >= height)) {
            wraps_ = true;
            return RowPlan{first, last % height, 1, 0};
        }
        // Otherwise the block is clamped to the column: height 10 and row 4 alone write rows 3 to
        // 4 and 4 to 5.
        const std::uint32_t low = first > 0 ? first - 1 : 0;
        const std::uint32_t high = std::min(last + 1, height - 1);
        return RowPlan{first, last, low, high + 1 - span};
    };
    for (std::uint32_t j = 0; j < height; ++j) {
        // Plan 2j is row j alone, and 2j + 1 is row j with the next; the last open row pairs with
        // the one before it.
        rows_[2 * j] = rowPlan(j, j);
        if (height == 1) {
            rows_[2 * j + 1] = RowPlan{0, 0, 0, 0};
        } else {
            const std::uint32_t first = j + 1 == height && !periodic ? j - 1 : j;
            rows_[2 * j + 1] = rowPlan(first, first + 1);
        }
    }
}

// Recovers the block from the plan's place in rows_: its first row is half the index, and it spans
// three rows for even plans and four for odd. The walk starts at the row before the first and
// wraps past the last row.
void BaselineEngine::fillWrapped(const ColumnPlan& column, const RowPlan* row, std::uint8_t value) const
{
    const std::size_t plan = std::size_t(row - rows_.data());
    const std::uint32_t first = std::uint32_t(plan / 2);
    const std::uint32_t rows = 3 + std::uint32_t(plan % 2);
    for (std::uint8_t* cells : {column.blockLeft, column.pairFirst, column.pairLast, column.blockRight}) {
        std::uint32_t j = first == 0 ? height_ - 1 : first - 1;
        for (std::uint32_t k = 0; k < rows; ++k) {
            cells[j] = value;
            j = j + 1 == height_ ? 0 : j + 1;
        }
    }
}

template <typename Generator>
void BaselineEngine::run(std::uint64_t steps, Generator& generator) const
{
    if (sites_ == SiteChoice::Uniform)
        runSites<UniformSites>(steps, generator);
    else
        runSites<OriginalSites>(steps, generator);
}

template <typename Sites, typename Generator>
void BaselineEngine::runSites(std::uint64_t steps, Generator& generator) const
{
    const engineloop::SiteDraws<Sites, Generator> draws(width_, height_, probBelief_, generator);
    const bool persuasion = drawsForPersuasion(probBelief_);
    const auto withSpan = [&](auto span, auto far) {
        using Span = decltype(span);
        constexpr bool Far = decltype(far)::value;
        if (wraps_ && persuasion)
            runWith<Span, Far, true, true>(steps, draws, generator);
        else if (wraps_)
            runWith<Span, Far, false, true>(steps, draws, generator);
        else if (persuasion)
            runWith<Span, Far, true, false>(steps, draws, generator);
        else
            runWith<Span, Far, false, false>(steps, draws, generator);
    };
    // A single row takes one-byte writes, since two bytes would pass the end of a one-cell column.
    if (height_ == 1)
        withSpan(std::uint8_t(), std::false_type());
    else if (farMemory_)
        withSpan(std::uint16_t(), std::true_type());
    else
        withSpan(std::uint16_t(), std::false_type());
}

template <typename Span, bool FarMemory, bool Persuasion, bool Wraps, typename Draws, typename Generator>
void BaselineEngine::runWith(std::uint64_t steps, Draws draws, Generator& generator) const
{
    const ColumnPlan* const columns = columns_.data();
    const RowPlan* const rows = rows_.data();
    const ColumnPlan* const unpersuaded = &unpersuaded_;
    // The draws never read the cells, so drawing a site before earlier steps' writes keeps the
    // same sequence of steps.
    const auto drawSite = [&]() {
        const StepSite drawn = draws.template next<Persuasion>();
        const std::uint32_t coin = drawn.vertical ? 1 : 0;
        const ColumnPlan* column = &columns[2 * drawn.i + coin];
        if (Persuasion)
            column = drawn.persuades ? column : unpersuaded;
        const Site site{column, &rows[2 * drawn.j + coin]};
        __builtin_prefetch(site.column->pairFirst + site.row->pairFirst, 1);
        if (FarMemory) {
            __builtin_prefetch(site.column->pairLast + site.row->pairFirst, 1);
            __builtin_prefetch(site.column->blockLeft + site.row->pairFirst, 1);
            __builtin_prefetch(site.column->blockRight + site.row->pairFirst, 1);
        }
        return site;
    };
    const auto apply = [&](const Site& site) {
        const ColumnPlan column = *site.column;
        const RowPlan row = *site.row;
        // A step acts only when both pair cells hold the same value.
        const std::uint8_t value = column.pairFirst[row.pairFirst];
        if (column.pairLast[row.pairLast] != value)
            return;
        if (Wraps && __builtin_expect(row.spanLow > row.spanHigh, 0)) {
            fillWrapped(column, site.row, value);
            return;
        }
        // Repeats the value into each byte of the write; with one-byte writes the product is cut
        // back to the value.
        const Span fill = static_cast<Span>(value * static_cast<Span>(0x0101));
        for (std::uint8_t* blockColumn : {column.blockLeft, column.pairFirst, column.pairLast, column.blockRight}) {
            std::memcpy(blockColumn + row.spanLow, &fill, sizeof fill);
            std::memcpy(blockColumn + row.spanHigh, &fill, sizeof fill);
        }
    };
    // A ring of the next sixteen sites: the first loop fills it, the second applies the oldest
    // while drawing into its slot, and the third empties it. With fewer than sixteen steps the
    // second loop does nothing.
    Site ahead[kLookahead];
    const std::uint64_t primed = std::min(steps, kLookahead);
    for (std::uint64_t k = 0; k < primed; ++k)
        ahead[k] = drawSite();
    for (std::uint64_t k = 0; k < steps - primed; ++k) {
        Site& slot = ahead[k % kLookahead];
        const Site site = slot;
        slot = drawSite();
        apply(site);
    }
    for (std::uint64_t k = steps - primed; k < steps; ++k)
        apply(ahead[k % kLookahead]);
    // Hands the advanced generator state back, so the caller goes on with the same stream.
    generator = draws.generator();
}

// Instantiated for both generators that run is used with.
template void BaselineEngine::run(std::uint64_t steps, OriginalGenerator& generator) const;
template void BaselineEngine::run(std::uint64_t steps, Pcg64Generator& generator) const;
