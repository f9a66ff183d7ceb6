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

// Sites are drawn this many steps at a time, then applied: the words a
// step touches are fetched while the rest of its batch is drawn and applied.
constexpr std::uint32_t kBatch = 64;

// Draws the sites of a batch of steps as the engine's site draws do,
// one step after another, as the plans' indices: column x 2 + coin, or
// `unpersuaded` for a step that does not persuade, and row x 2 + coin.
template <typename Sites, typename Generator>
class BatchDraws {
public:
    BatchDraws(std::uint32_t width, std::uint32_t height, float probBelief, const Generator& generator)
        : draws_(width, height, probBelief, generator)
    {
    }
    template <bool Persuasion>
    void draw(std::uint32_t count, std::uint32_t unpersuaded, std::uint32_t* columns, std::uint32_t* rows)
    {
        for (std::uint32_t k = 0; k < count; ++k) {
            const StepSite site = draws_.template next<Persuasion>();
            const std::uint32_t coin = site.vertical ? 1 : 0;
            columns[k] = Persuasion && !site.persuades ? unpersuaded : 2 * site.i + coin;
            rows[k] = 2 * site.j + coin;
        }
    }
    Generator generator() const { return draws_.generator(); }

private:
    engineloop::SiteDraws<Sites, Generator> draws_;
};

// The original generator taken n times: s -> multiplier s + increment.
inline engineloop::AffineStep repeated(engineloop::AffineStep step, std::uint32_t n)
{
    engineloop::AffineStep total{1, 0};
    for (std::uint32_t k = 0; k < n; ++k)
        total = {total.multiplier * step.multiplier, total.increment * step.multiplier + step.increment};
    return total;
}

// The main loop's own choice, with the steps of a batch drawn in kLanes
// independent lanes: lane l takes steps l, l + kLanes, ..., each from the
// state before it, kLanes steps' draws on from the lane's last. No step
// waits on the one before, so the compiler can draw the lanes side by side
// in vector registers. The quotient draw x (side - 1) / 32767 is siteScale's
// multiplication, split at 32 bits so that it takes 32-bit products.
template <>
class BatchDraws<OriginalSites, OriginalGenerator> {
public:
    BatchDraws(std::uint32_t width, std::uint32_t height, float probBelief, const OriginalGenerator& generator)
        : columnScaleHigh_(std::uint32_t(siteScale(width) >> 32)),
          columnScaleLow_(std::uint32_t(siteScale(width))),
          rowScaleHigh_(std::uint32_t(siteScale(height) >> 32)),
          rowScaleLow_(std::uint32_t(siteScale(height))),
          persuading_(engineloop::persuadingDraws(probBelief)),
          state_(generator.state)
    {
    }
    // The generator's steps over a step's draws, without and with the
    // persuasion draw, and over kLanes steps.
    struct Jumps {
        engineloop::AffineStep step;
        engineloop::AffineStep lanes;
    };
    static Jumps jumps(engineloop::AffineStep step) { return {step, repeated(step, kLanes)}; }
    template <bool Persuasion>
    void draw(std::uint32_t count, std::uint32_t unpersuaded, std::uint32_t* columns, std::uint32_t* rows)
    {
        using engineloop::AffineStep;
        using engineloop::advance;
        using engineloop::drawOf;
        const Jumps& jumps = Persuasion ? withPersuasion_ : withoutPersuasion_;
        const AffineStep step = jumps.step;
        const AffineStep laneStep = jumps.lanes;
        std::uint32_t lanes[kLanes];
        lanes[0] = state_;
        for (std::uint32_t l = 1; l < kLanes; ++l)
            lanes[l] = advance(lanes[l - 1], step);
        for (std::uint32_t first = 0; first < count; first += kLanes) {
            for (std::uint32_t l = 0; l < kLanes; ++l) {
                const std::uint32_t state = lanes[l];
                const std::uint32_t columnDraw = drawOf(advance(state, engineloop::kOneDraw));
                const std::uint32_t rowDraw = drawOf(advance(state, engineloop::kTwoDraws));
                const std::uint32_t coin = drawOf(advance(state, engineloop::kThreeDraws)) & 1;
                const std::uint32_t i = columnDraw * columnScaleHigh_ +
                                        std::uint32_t((std::uint64_t(columnDraw) * columnScaleLow_) >> 32);
                const std::uint32_t j =
                    rowDraw * rowScaleHigh_ + std::uint32_t((std::uint64_t(rowDraw) * rowScaleLow_) >> 32);
                const bool persuades =
                    !Persuasion || drawOf(advance(state, engineloop::kFourDraws)) < persuading_;
                columns[first + l] = persuades ? 2 * i + coin : unpersuaded;
                rows[first + l] = 2 * j + coin;
                lanes[l] = advance(state, laneStep);
            }
        }
        // After whole rounds lane 0 has reached the state after the last step.
        state_ = count % kLanes == 0 ? lanes[0] : advance(state_, repeated(step, count));
    }
    OriginalGenerator generator() const { return OriginalGenerator(state_); }

private:
    static constexpr std::uint32_t kLanes = 8;
    Jumps withoutPersuasion_ = jumps(engineloop::kThreeDraws);
    Jumps withPersuasion_ = jumps(engineloop::kFourDraws);
    std::uint32_t columnScaleHigh_;
    std::uint32_t columnScaleLow_;
    std::uint32_t rowScaleHigh_;
    std::uint32_t rowScaleLow_;
    std::uint32_t persuading_;
    std::uint32_t state_;
};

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

// Where the processor and the system allow, the files that define
// BitEngine::run build it twice, for the processors with AVX2 (the draws of
// eight steps in one register) and for every x86-64, and the program takes
// the one its processor runs when it starts. The whole loop is inlined
// into each, so that the processor's instructions serve all of it.
// VELLOMAR_BIT_ENGINE_ANY_X86_64 keeps only the build for every x86-64, so
// that tests on a processor with AVX2 can run that one too.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(VELLOMAR_BIT_ENGINE_ANY_X86_64)
#define VELLOMAR_BIT_ENGINE_RUN __attribute__((target_clones("avx2", "default"), flatten))
#else
#define VELLOMAR_BIT_ENGINE_RUN __attribute__((flatten))
#endif

template <typename Generator>
void BitEngine::runAny(std::uint64_t steps, Generator& generator) const
{
    const bool persuasion = drawsForPersuasion(probBelief_);
    // Each choice a loop of its own, so that its tests fold away.
    const auto withSites = [&](auto sites, auto far) {
        constexpr bool Far = decltype(far)::value;
        bitengineloop::BatchDraws<decltype(sites), Generator> draws(width_, height_, probBelief_, generator);
        if (wraps_ && persuasion)
            runWith<Far, true, true>(steps, draws, generator);
        else if (wraps_)
            runWith<Far, false, true>(steps, draws, generator);
        else if (persuasion)
            runWith<Far, true, false>(steps, draws, generator);
        else
            runWith<Far, false, false>(steps, draws, generator);
    };
    const auto withFar = [&](auto sites) {
        if (farMemory_)
            withSites(sites, std::true_type());
        else
            withSites(sites, std::false_type());
    };
    if (sites_ == SiteChoice::Uniform)
        withFar(UniformSites());
    else
        withFar(OriginalSites());
}

template <bool FarMemory, bool Persuasion, bool Wraps, typename Draws, typename Generator>
void BitEngine::runWith(std::uint64_t steps, Draws& draws, Generator& generator) const
{
    using bitengineloop::kBatch;
    // Locals, so that the stores into the lattice cannot make the compiler
    // read any of them again.
    std::uint64_t* const words = words_;
    const ColumnPlan* const columns = columns_.data();
    const ThirdBand* const thirdBands = thirdBands_.data();
    const RowPlan* const rows = rows_.data();
    const std::uint32_t stride = bandStride_;
    const std::uint32_t unpersuaded = std::uint32_t(columns_.size() - 1);

    const auto apply = [&](const Site& site) {
        // Copies, so that the stores below cannot make the compiler read the plans again.
        const ColumnPlan column = *site.column;
        const RowPlan row = *site.row;
        const std::uint64_t value = (words[column.pairFirst + row.pairFirst] >> column.bitFirst) & 1;
        const std::uint64_t partner = (words[column.pairLast + row.pairLast] >> column.bitLast) & 1;
        const std::uint64_t fill = 0 - value;
        if (Wraps) {
            // Rare: only a block round the sides of a periodic lattice.
            if (__builtin_expect(row.rows == kWrapped || thirdBands[site.column - columns].mask != 0, 0)) {
                if (value == partner)
                    fillWrapped(site, fill);
                return;
            }
        }
        // A pair that disagrees writes its block with masks of 0, unchanged:
        // whether a pair agrees is not foreseeable, and a branch on it would
        // cost more than the writes.
        const std::uint64_t agree = (value ^ partner) - 1;
        const std::uint64_t* lanes = bitengineloop::kRowLanes.words[row.rows];
        std::uint64_t* const first = words + column.band + row.first;
        bitengineloop::setMaskedRows(first, lanes, column.mask & agree, fill);
        if (column.nextMask != 0)
            bitengineloop::setMaskedRows(first + stride, lanes, column.nextMask & agree, fill);
    };
    std::uint32_t columnIndex[kBatch];
    std::uint32_t rowIndex[kBatch];
    for (std::uint64_t done = 0; done < steps;) {
        const std::uint32_t count = std::uint32_t(std::min<std::uint64_t>(kBatch, steps - done));
        draws.template draw<Persuasion>(count, unpersuaded, columnIndex, rowIndex);
        // A lattice far in memory has its blocks fetched ahead; a nearer one
        // lies in the caches already.
        for (std::uint32_t k = 0; FarMemory && k < count; ++k) {
            const std::uint64_t* first = words + columns[columnIndex[k]].band + rows[rowIndex[k]].first;
            __builtin_prefetch(first, 1);
            __builtin_prefetch(first + 3, 1);
        }
        for (std::uint32_t k = 0; k < count; ++k)
            apply(Site{&columns[columnIndex[k]], &rows[rowIndex[k]]});
        done += count;
    }
    generator = draws.generator();
}
