#pragma once
// The step loop of BitEngine, for each generator and site choice. Included
// by the files that instantiate BitEngine::run for a generator.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "model/bitengine.h"
#include "model/engineloop.h"

namespace bitengineloop {

// Sites are drawn this many steps ahead of the step that applies them, so the
// words they touch are already on their way into the cache.
constexpr std::uint64_t kLookahead = 16;

// Sets the bits of mask in word to those of fill.
inline void setMasked(std::uint64_t& word, std::uint64_t mask, std::uint64_t fill)
{
    word ^= (word ^ fill) & mask;
}

// Two words of a band: a vector register of every x86-64.
typedef std::uint64_t Words2 __attribute__((vector_size(16)));

// The rows a block takes of the four from its first: for index `rows`,
// word k all ones where bit k of rows is set.
struct RowLanes {
    alignas(16) std::uint64_t words[16][4];
    constexpr RowLanes() : words()
    {
        for (std::uint32_t rows = 0; rows < 16; ++rows)
            for (std::uint32_t k = 0; k < 4; ++k)
                words[rows][k] = (rows >> k) & 1 ? ~std::uint64_t(0) : 0;
    }
};
inline constexpr RowLanes kRowLanes;

// Sets the bits of mask in the four words from `first`, those that lanes
// takes, to those of fill.
inline void setMaskedRows(std::uint64_t* first, const std::uint64_t* lanes, std::uint64_t mask, std::uint64_t fill)
{
    for (int half = 0; half < 2; ++half) {
        Words2 words;
        Words2 taken;
        std::memcpy(&words, first + 2 * half, sizeof words);
        std::memcpy(&taken, lanes + 2 * half, sizeof taken);
        words ^= (words ^ fill) & (taken & mask);
        std::memcpy(first + 2 * half, &words, sizeof words);
    }
}

}  // namespace bitengineloop

template <typename Generator>
void BitEngine::run(std::uint64_t steps, Generator& generator) const
{
    if (sites_ == SiteChoice::Uniform)
        runSites<UniformSites>(steps, generator);
    else
        runSites<OriginalSites>(steps, generator);
}

template <typename Sites, typename Generator>
void BitEngine::runSites(std::uint64_t steps, Generator& generator) const
{
    const engineloop::SiteDraws<Sites, Generator> draws(width_, height_, probBelief_, generator);
    const bool persuasion = drawsForPersuasion(probBelief_);
    // Each choice a loop of its own, so that its tests fold away.
    const auto withFar = [&](auto far) {
        constexpr bool Far = decltype(far)::value;
        if (wraps_ && persuasion)
            runWith<Far, true, true>(steps, draws, generator);
        else if (wraps_)
            runWith<Far, false, true>(steps, draws, generator);
        else if (persuasion)
            runWith<Far, true, false>(steps, draws, generator);
        else
            runWith<Far, false, false>(steps, draws, generator);
    };
    if (farMemory_)
        withFar(std::true_type());
    else
        withFar(std::false_type());
}

template <bool FarMemory, bool Persuasion, bool Wraps, typename Draws, typename Generator>
void BitEngine::runWith(std::uint64_t steps, Draws draws, Generator& generator) const
{
    using bitengineloop::kLookahead;
    // Locals, so that the stores into the lattice cannot make the compiler
    // read any of them again.
    std::uint64_t* const words = words_;
    const ColumnPlan* const columns = columns_.data();
    const ThirdBand* const thirdBands = thirdBands_.data();
    const RowPlan* const rows = rows_.data();
    const ColumnPlan* const unpersuaded = &columns_.back();

    const auto drawSite = [&]() {
        const StepSite drawn = draws.template next<Persuasion>();
        const std::uint32_t coin = drawn.vertical ? 1 : 0;
        const ColumnPlan* column = &columns[2 * drawn.i + coin];
        // A select, not a branch: the draw is not foreseeable.
        if (Persuasion)
            column = drawn.persuades ? column : unpersuaded;
        const Site site{column, &rows[2 * drawn.j + coin]};
        if (FarMemory) {
            const std::uint64_t* first = words + site.column->bandA + site.row->first;
            __builtin_prefetch(first, 1);
            __builtin_prefetch(first + 3, 1);
        } else {
            // The lattice lies in the caches; its plans may not.
            __builtin_prefetch(site.column);
            __builtin_prefetch(site.row);
        }
        return site;
    };

    const auto apply = [&](const Site& site) {
        // Copies, so that the stores below cannot make the compiler read the plans again.
        const ColumnPlan column = *site.column;
        const RowPlan row = *site.row;
        const std::uint64_t value = (words[column.pairFirst + row.pairFirst] >> column.bitFirst) & 1;
        const std::uint64_t partner = (words[column.pairLast + row.pairLast] >> column.bitLast) & 1;
        if (value != partner)
            return;
        const std::uint64_t fill = 0 - value;
        if (Wraps) {
            // Rare: only a block round the sides of a periodic lattice.
            if (__builtin_expect(row.rows == kWrapped || thirdBands[site.column - columns].mask != 0, 0)) {
                fillWrapped(site, fill);
                return;
            }
        }
        const std::uint64_t* lanes = bitengineloop::kRowLanes.words[row.rows];
        bitengineloop::setMaskedRows(words + column.bandA + row.first, lanes, column.maskA, fill);
        if (column.maskB != 0)
            bitengineloop::setMaskedRows(words + column.bandB + row.first, lanes, column.maskB, fill);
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
}
