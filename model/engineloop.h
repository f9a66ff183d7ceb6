#pragma once
// The step loop of StepEngine, for each generator and site choice. Included
// by the files that instantiate StepEngine::run for a generator.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>

#include "model/engine.h"
#include "model/observables.h"
#include "model/originalgenerator.h"
#include "model/persuasion.h"
#include "model/sitechoice.h"

namespace engineloop {

// Sites are drawn this many steps ahead of the step that applies them, so the
// cells they touch are already on their way into the cache.
constexpr std::uint64_t kLookahead = 16;

// An observing run of at least the lattice's cells / kCellsPerMarkedStep
// steps marks what its steps write and counts the observables once at the
// end; a shorter one, such as a frame of the desktop program, follows every
// change, so as not to pass over a large lattice every time. Measured, the
// two cost the same at about cells / 10 steps on 400 x 400, where following
// a change is cheap, and at cells / 115 on 4000 x 4000, where it waits for
// memory.
constexpr std::uint64_t kCellsPerMarkedStep = 8;
constexpr std::uint64_t kCellsPerMarkedStepFar = 128;

// Draws the sites of steps exactly as drawStepSite does, from its own copy
// of the generator; generator() is that copy after the steps drawn so far.
// Each version's next() is always inlined into the step loops: the compiler
// otherwise leaves it out of some of them once the loops are many.
// next<Persuasion>() is called with Persuasion true exactly when the steps
// take the persuasion draw. The versions below for particular generators and
// site choices draw the same sites faster.
template <typename Sites, typename Generator>
class SiteDraws {
public:
    SiteDraws(std::uint32_t width, std::uint32_t height, float probBelief, const Generator& generator)
        : width_(width), height_(height), probBelief_(probBelief), generator_(generator)
    {
    }
    template <bool Persuasion>
    [[gnu::always_inline]] StepSite next()
    {
        // Certain persuasion as a constant, so that its test folds away.
        return drawStepSiteInline<Sites>(width_, height_, generator_, Persuasion ? probBelief_ : kAlwaysPersuades);
    }
    const Generator& generator() const { return generator_; }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    float probBelief_;
    Generator generator_;
};

// The generator of nextRandom, s -> multiplier s + increment modulo 2^32, advanced
// by one to four draws: the draws of a step are then independent products
// of the same state, not a chain. Being constants, they take no registers in
// the step loop.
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

// How many of the draws 0 ... 32767 persuade: drawBelow grows no truer as
// the draw grows, so they are those below a limit, found by halving.
inline std::uint32_t persuadingDraws(float probBelief)
{
    std::uint32_t low = 0;
    std::uint32_t high = 32768;
    while (low < high) {
        const std::uint32_t middle = (low + high) / 2;
        if (drawBelow(static_cast<int>(middle), probBelief))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The coin and, with Persuasion, the persuasion draw of a step on the
// original generator, from the state before the step; leaves state after
// the step's last draw.
template <bool Persuasion>
StepSite finishOriginalStep(std::uint32_t i, std::uint32_t j, std::uint32_t persuading, std::uint32_t& state)
{
    const std::uint32_t afterCoin = advance(state, kThreeDraws);
    state = Persuasion ? advance(state, kFourDraws) : afterCoin;
    return {i, j, (drawOf(afterCoin) & 1) != 0, !Persuasion || drawOf(state) < persuading};
}

// The main loop's own choice: a step's draws from one state at once, and the
// quotient draw x (side - 1) / 32767 as siteScale's multiplication.
template <>
class SiteDraws<OriginalSites, OriginalGenerator> {
public:
    SiteDraws(std::uint32_t width, std::uint32_t height, float probBelief, const OriginalGenerator& generator)
        : columnScale_(siteScale(width)),
          rowScale_(siteScale(height)),
          persuading_(persuadingDraws(probBelief)),
          state_(generator.state)
    {
    }
    template <bool Persuasion>
    [[gnu::always_inline]] StepSite next()
    {
        const std::uint32_t i = scaleDraw(drawOf(advance(state_, kOneDraw)), columnScale_);
        const std::uint32_t j = scaleDraw(drawOf(advance(state_, kTwoDraws)), rowScale_);
        return finishOriginalStep<Persuasion>(i, j, persuading_, state_);
    }
    OriginalGenerator generator() const { return OriginalGenerator(state_); }

private:
    std::uint64_t columnScale_;
    std::uint64_t rowScale_;
    std::uint32_t persuading_;
    std::uint32_t state_;
};

// Uniform sites from the original generator on lattices whose sides take one
// 15-bit draw each: a step's draws from one state at once, as above. A step
// with a refused draw (its low part below 2^15 modulo the side) is drawn
// again the plain way, as is every step on a larger side.
template <>
class SiteDraws<UniformSites, OriginalGenerator> {
public:
    SiteDraws(std::uint32_t width, std::uint32_t height, float probBelief, const OriginalGenerator& generator)
        : width_(width),
          height_(height),
          probBelief_(probBelief),
          oneDrawEach_(width <= 32768 && height <= 32768),
          refusedColumns_(32768 % width),
          refusedRows_(32768 % height),
          persuading_(persuadingDraws(probBelief)),
          state_(generator.state)
    {
    }
    template <bool Persuasion>
    [[gnu::always_inline]] StepSite next()
    {
        if (oneDrawEach_) {
            const std::uint32_t column = drawOf(advance(state_, kOneDraw)) * width_;
            const std::uint32_t row = drawOf(advance(state_, kTwoDraws)) * height_;
            if (__builtin_expect((column & 0x7FFFu) >= refusedColumns_ && (row & 0x7FFFu) >= refusedRows_, 1))
                return finishOriginalStep<Persuasion>(column >> 15, row >> 15, persuading_, state_);
        }
        OriginalGenerator generator(state_);
        const StepSite site = drawStepSite<UniformSites>(width_, height_, generator, probBelief_);
        state_ = generator.state;
        return site;
    }
    OriginalGenerator generator() const { return OriginalGenerator(state_); }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    float probBelief_;
    bool oneDrawEach_;
    std::uint32_t refusedColumns_;
    std::uint32_t refusedRows_;
    std::uint32_t persuading_;
    std::uint32_t state_;
};

}  // namespace engineloop

template <typename Generator>
void StepEngine::run(std::uint64_t steps, Generator& generator) const
{
    runObserving<Observing::EveryChange>(steps, generator, nullptr);
}

template <typename Generator>
void StepEngine::run(std::uint64_t steps, Generator& generator, LatticeObservables& observed) const
{
    const std::uint64_t cellsPerStep = farMemory_ ? engineloop::kCellsPerMarkedStepFar : engineloop::kCellsPerMarkedStep;
    if (steps * cellsPerStep >= std::uint64_t(width_) * height_)
        runMarking(steps, generator, observed);
    else
        runObserving<Observing::EveryChange>(steps, generator, &observed);
}

template <typename Generator>
void StepEngine::runMarking(std::uint64_t steps, Generator& generator, LatticeObservables& observed) const
{
    runObserving<Observing::AtTheEnd>(steps, generator, &observed);
}

// How: how the steps keep observed, when it is given.
template <StepEngine::Observing How, typename Generator>
void StepEngine::runObserving(std::uint64_t steps, Generator& generator, LatticeObservables* observed) const
{
    if (sites_ == SiteChoice::Uniform)
        runSites<How, UniformSites>(steps, generator, observed);
    else
        runSites<How, OriginalSites>(steps, generator, observed);
}

template <StepEngine::Observing How, typename Sites, typename Generator>
void StepEngine::runSites(std::uint64_t steps, Generator& generator, LatticeObservables* observed) const
{
    const engineloop::SiteDraws<Sites, Generator> draws(width_, height_, probBelief_, generator);
    // A single row is never far: it holds at most kMaxLatticeSide cells.
    if (height_ == 1)
        runPersuading<How, std::uint8_t, false>(steps, draws, generator, observed);
    else if (farMemory_)
        runPersuading<How, std::uint16_t, true>(steps, draws, generator, observed);
    else
        runPersuading<How, std::uint16_t, false>(steps, draws, generator, observed);
}

template <StepEngine::Observing How, typename Span, bool FarMemory, typename Draws, typename Generator>
void StepEngine::runPersuading(std::uint64_t steps, const Draws& draws, Generator& generator,
                               LatticeObservables* observed) const
{
    const bool persuasion = drawsForPersuasion(probBelief_);
    // Loops for each way of observing, with and without the persuasion draw,
    // and with blocks that wrap (Wraps) only where some do: the plain and
    // the marking loop where a block wraps round the top and bottom rows
    // (the columns' plans point round the sides). The loop that follows
    // every change looks for a block that wraps at every change: loops of
    // their own would stop the compiler inlining the steps' draws into these.
    const auto loop = [&](auto how, auto mayWrap, bool wraps) {
        constexpr Observing Chosen = decltype(how)::value;
        constexpr bool MayWrap = decltype(mayWrap)::value;
        if (MayWrap && wraps && persuasion)
            runWith<Span, FarMemory, true, Chosen, MayWrap>(steps, draws, generator, observed);
        else if (MayWrap && wraps)
            runWith<Span, FarMemory, false, Chosen, MayWrap>(steps, draws, generator, observed);
        else if (persuasion)
            runWith<Span, FarMemory, true, Chosen, false>(steps, draws, generator, observed);
        else
            runWith<Span, FarMemory, false, Chosen, false>(steps, draws, generator, observed);
    };
    // A long observing run has its file of its own and takes no other loop;
    // its blocks without a window are those that may wrap.
    using Kept = std::integral_constant<Observing, How>;
    if constexpr (How == Observing::AtTheEnd)
        loop(Kept(), std::true_type(), unwindowed_);
    else if (observed)
        loop(Kept(), std::false_type(), false);
    else
        loop(std::integral_constant<Observing, Observing::Nothing>(), std::true_type(), wraps_);
}

template <typename Span, typename Visit>
void StepEngine::eachBlockCell(std::size_t columnPlan, const RowPlan* row, Visit visit) const
{
    const ColumnPlan& column = columns_[columnPlan];
    const ColumnIndices& indices = columnIndices_[columnPlan];
    std::uint32_t first = row->spanLow;
    std::uint32_t rows = row->spanHigh + std::uint32_t(sizeof(Span)) - row->spanLow;
    if (row->spanLow > row->spanHigh) {
        // The plan's index tells the pair's first row and the coin: the
        // block runs from the row below the pair's first to the one above
        // its last.
        const std::size_t plan = std::size_t(row - rows_.data());
        const std::uint32_t pairFirst = std::uint32_t(plan / 2);
        first = pairFirst == 0 ? height_ - 1 : pairFirst - 1;
        rows = 3 + std::uint32_t(plan % 2);
    }
    const std::pair<std::uint8_t*, std::uint32_t> blockColumns[] = {{column.blockLeft, indices.blockLeft},
                                                                     {column.pairFirst, indices.pairFirst},
                                                                     {column.pairLast, indices.pairLast},
                                                                     {column.blockRight, indices.blockRight}};
    for (const auto& [cells, i] : blockColumns) {
        std::uint32_t j = first;
        for (std::uint32_t k = 0; k < rows; ++k) {
            visit(cells, i, j);
            j = j + 1 == height_ ? 0 : j + 1;
        }
    }
}

template <typename Span, bool FarMemory, bool Persuasion, StepEngine::Observing How, bool Wraps, typename Draws,
          typename Generator>
void StepEngine::runWith(std::uint64_t steps, Draws draws, Generator& generator, LatticeObservables* observed) const
{
    using engineloop::kLookahead;
    // Locals, so that the stores into the lattice cannot make the compiler
    // read any of them again.
    const ColumnPlan* const columns = columns_.data();
    const ColumnIndices* const columnIndices = columnIndices_.data();
    const RowPlan* const rowPlans = rows_.data();
    // The marking loop's rows come with their windows.
    using Row = std::conditional_t<How == Observing::AtTheEnd, MarkedRowPlan, RowPlan>;
    const Row* rows;
    if constexpr (How == Observing::AtTheEnd)
        rows = markedRows_.data();
    else
        rows = rowPlans;
    using Site = StepEngine::Site<Row>;
    const ColumnPlan* const unpersuaded = &unpersuaded_;
    constexpr bool Observe = How == Observing::EveryChange;
    std::optional<LatticeObservables::Writer> writer;
    if (Observe)
        writer.emplace(*observed);
    // Counts once the steps are done, when it goes: the marking loop's
    // alone, so that the compiler sees no marks to count in the others.
    struct NoMarks {};
    std::conditional_t<How == Observing::AtTheEnd, std::optional<LatticeObservables::Marks>, NoMarks> marks;
    if constexpr (How == Observing::AtTheEnd)
        marks.emplace(*observed);

    const auto drawSite = [&]() {
        const StepSite drawn = draws.template next<Persuasion>();
        const std::uint32_t coin = drawn.vertical ? 1 : 0;
        const ColumnPlan* column = &columns[2 * drawn.i + coin];
        // An unpersuaded pair keeps its row, whose pair rows lie within the
        // sentinels. A select, not a branch: the draw is not foreseeable.
        if (Persuasion)
            column = drawn.persuades ? column : unpersuaded;
        const Site site{column, &rows[2 * drawn.j + coin]};
        __builtin_prefetch(site.column->pairFirst + site.row->pairFirst, 1);
        if (FarMemory) {
            __builtin_prefetch(site.column->pairLast + site.row->pairFirst, 1);
            __builtin_prefetch(site.column->blockLeft + site.row->pairFirst, 1);
            __builtin_prefetch(site.column->blockRight + site.row->pairFirst, 1);
        }
        if (Observe && FarMemory) {
            // The neighbours beyond the block's sides and the cells'
            // histories. Addresses, not pointers: beside the lattice's edges
            // and for the sentinels they lie outside any array, where a
            // fetch ahead only goes unused.
            const std::uintptr_t left = reinterpret_cast<std::uintptr_t>(site.column->blockLeft);
            const std::uintptr_t right = reinterpret_cast<std::uintptr_t>(site.column->blockRight);
            __builtin_prefetch(reinterpret_cast<const void*>(left - height_ + site.row->pairFirst), 0);
            __builtin_prefetch(reinterpret_cast<const void*>(right + height_ + site.row->pairFirst), 0);
            const ColumnIndices& indices = columnIndices[2 * drawn.i + coin];
            writer->prefetch(indices.blockLeft, site.row->pairFirst);
            writer->prefetch(indices.blockRight, site.row->pairFirst);
        }
        return site;
    };

    const auto apply = [&](const Site& site) {
        // Copies, so that the stores below cannot make the compiler read the plans again.
        const ColumnPlan column = *site.column;
        const Row row = *site.row;
        // The marking loop's cells hold marks beside their opinion in bit 0.
        constexpr std::uint8_t opinion = How == Observing::AtTheEnd ? 1 : 0xFF;
        const std::uint8_t value = column.pairFirst[row.pairFirst] & opinion;
        if ((column.pairLast[row.pairLast] & opinion) != value)
            return;
        const std::size_t plan = std::size_t(site.column - columns);
        if constexpr (How == Observing::AtTheEnd) {
            // Blind: whatever the block held, its cells are written with
            // value and marked so, in a window of four cells a column; a
            // cell at a time where the block has no window.
            using Marks = LatticeObservables::Marks;
            if (Wraps && row.inBlock == 0) {
                eachBlockCell<Span>(plan, rowPlans + (site.row - rows),
                                    [value](std::uint8_t* cells, std::uint32_t, std::uint32_t j) {
                                        Marks::markCell(cells + j, value);
                                    });
                return;
            }
            const std::uint32_t kept = ~row.inBlock | Marks::kMarkBits * 0x01010101u;
            const std::uint32_t set = row.inBlock & Marks::writtenWindow(value);
            for (std::uint8_t* blockColumn : {column.blockLeft, column.pairFirst, column.pairLast, column.blockRight})
                Marks::markWindow(blockColumn + row.first, kept, set);
        } else {
            const Span fill = static_cast<Span>(value * static_cast<Span>(0x0101));
            // Rare: only a block next to the top or bottom row of a periodic lattice.
            const bool wrapsRows = (Wraps || Observe) && __builtin_expect(row.spanLow > row.spanHigh, 0);
            if constexpr (Observe) {
                // Most agreeing pairs find their block holding their opinion
                // already. Otherwise the block is set whole where the lattice
                // lies around it, and a cell at a time, so that the counts
                // follow every bond as it goes, at its edges and round them.
                if (!wrapsRows) {
                    bool same = true;
                    for (const std::uint8_t* blockColumn :
                         {column.blockLeft, column.pairFirst, column.pairLast, column.blockRight}) {
                        Span low;
                        Span high;
                        std::memcpy(&low, blockColumn + row.spanLow, sizeof low);
                        std::memcpy(&high, blockColumn + row.spanHigh, sizeof high);
                        same &= low == fill && high == fill;
                    }
                    if (same)
                        return;
                    const ColumnIndices& indices = columnIndices[plan];
                    // The block is the rectangle of both pairs' squares.
                    if (writer->inside(indices.blockLeft, indices.blockRight, row.spanLow)) {
                        writer->fillInside(column.blockLeft, indices.blockLeft,
                                           indices.blockRight - indices.blockLeft + 1, row.spanLow,
                                           row.spanHigh + sizeof(Span) - 1, value);
                        return;
                    }
                }
                eachBlockCell<Span>(plan, site.row, [&](std::uint8_t* cells, std::uint32_t i, std::uint32_t j) {
                    writer->set(cells + j, i, j, value);
                });
            } else {
                if (wrapsRows) {
                    eachBlockCell<Span>(plan, site.row, [value](std::uint8_t* cells, std::uint32_t, std::uint32_t j) {
                        cells[j] = value;
                    });
                    return;
                }
                for (std::uint8_t* blockColumn :
                     {column.blockLeft, column.pairFirst, column.pairLast, column.blockRight}) {
                    std::memcpy(blockColumn + row.spanLow, &fill, sizeof fill);
                    std::memcpy(blockColumn + row.spanHigh, &fill, sizeof fill);
                }
            }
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
    generator = draws.generator();
    if constexpr (How == Observing::AtTheEnd)
        marks.reset();
}
