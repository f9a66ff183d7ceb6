#include "model/bitengine.h"

#include "model/bitengineloop.h"

namespace {

// Lattices beyond this many bytes live mostly outside the processor's own
// caches: the block's last words are then fetched ahead too, not just its first.
constexpr std::uint64_t kFarMemoryBytes = std::uint64_t(1) << 20;

}  // namespace

BitEngine::BitEngine(BitLattice& lattice, float probBelief, SiteChoice sites, Boundary boundary)
    : words_(lattice.words()),
      sites_(sites),
      probBelief_(probBelief),
      width_(lattice.width()),
      height_(lattice.height()),
      bandStride_(lattice.bandStride()),
      farMemory_(BitLattice::bytesFor(lattice.width(), lattice.height()) > kFarMemoryBytes),
      wraps_(false),
      columns_(std::size_t(width_) * 2 + 1, ColumnPlan{0, 0, 0, 0, 0, 0, 0}),
      thirdBands_(columns_.size(), ThirdBand{0, 0}),
      rows_(std::size_t(height_) * 2),
      wrappedRows_(rows_.size() * 4)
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
    // The pair's first and last column or row, when the pair lies along
    // this axis, or its one column or row otherwise, and the block's four,
    // repeated where it has fewer.
    struct Span {
        std::uint32_t first;
        std::uint32_t last;
        std::uint32_t block[4];
    };
    const auto span = [&](std::uint32_t k, std::uint32_t n, bool along) {
        if (!along || n == 1)
            return Span{k, k, {before(k, n), k, k, after(k, n)}};
        const std::uint32_t first = k + 1 == n && !periodic ? k - 1 : k;
        const std::uint32_t last = after(first, n);
        return Span{first, last, {before(first, n), first, last, after(last, n)}};
    };

    // Column plans: coin 0 pairs with the right-hand neighbour, coin 1 with
    // one in the same column.
    const std::uint32_t stride = lattice.bandStride();
    const auto bandOf = [stride](std::uint32_t column) { return column / 64 * stride; };
    for (std::uint32_t i = 0; i < width_; ++i) {
        for (std::uint32_t coin = 0; coin < 2; ++coin) {
            const Span columns = span(i, width_, coin == 0);
            ColumnPlan& plan = columns_[2 * i + coin];
            plan = {bandOf(columns.first),
                    bandOf(columns.last),
                    bandOf(columns.block[0]),
                    std::uint8_t(columns.first % 64),
                    std::uint8_t(columns.last % 64),
                    0,
                    0};
            const bool partner = coin == 0 ? width_ > 1 : height_ > 1;
            if (!partner)
                continue;
            for (const std::uint32_t column : columns.block) {
                const std::uint32_t band = bandOf(column);
                const std::uint64_t bit = std::uint64_t(1) << (column % 64);
                if (band == plan.band) {
                    plan.mask |= bit;
                } else if (band == plan.band + stride) {
                    plan.nextMask |= bit;
                } else {
                    thirdBands_[2 * i + coin].band = band;
                    thirdBands_[2 * i + coin].mask |= bit;
                    wraps_ = true;
                }
            }
        }
    }
    // Row plans: coin 1 pairs with the neighbour above. A block's rows are
    // plain when they are the rows from its lowest to its highest, which
    // they always are on open edges.
    for (std::uint32_t j = 0; j < height_; ++j) {
        for (std::uint32_t coin = 0; coin < 2; ++coin) {
            const Span rows = span(j, height_, coin == 1);
            const std::uint32_t low = rows.block[0];
            const std::uint32_t high = rows.block[3];
            bool plain = low <= high && high - low < 4;
            for (std::uint32_t row = low; plain && row <= high; ++row) {
                bool taken = false;
                for (const std::uint32_t blockRow : rows.block) {
                    plain &= blockRow >= low && blockRow <= high;
                    taken |= blockRow == row;
                }
                plain &= taken;
            }
            const std::size_t k = 2 * j + coin;
            if (plain) {
                rows_[k] = {rows.first, rows.last, low, (1u << (high - low + 1)) - 1};
            } else {
                rows_[k] = {rows.first, rows.last, 0, kWrapped};
                std::copy(std::begin(rows.block), std::end(rows.block), &wrappedRows_[4 * k]);
                wraps_ = true;
            }
        }
    }
}

void BitEngine::fillWrapped(const Site& site, std::uint64_t fill) const
{
    const std::size_t plan = std::size_t(site.row - rows_.data());
    std::uint32_t rows[4];
    for (std::uint32_t k = 0; k < 4; ++k)
        rows[k] = site.row->rows == kWrapped ? wrappedRows_[4 * plan + k] : site.row->first + k;
    const ThirdBand& third = thirdBands_[std::size_t(site.column - columns_.data())];
    const std::pair<std::uint32_t, std::uint64_t> bands[] = {
        {site.column->band, site.column->mask},
        {site.column->band + bandStride_, site.column->nextMask},
        {third.band, third.mask}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        if (site.row->rows != kWrapped && !((site.row->rows >> k) & 1))
            continue;
        // A band the block does not reach (a mask of 0) may lie past the
        // lattice's last: its words are not touched.
        for (const auto& [band, mask] : bands)
            if (mask != 0)
                bitengineloop::setMasked(words_[band + rows[k]], mask, fill);
    }
}

VELLOMAR_BIT_ENGINE_RUN void BitEngine::run(std::uint64_t steps, OriginalGenerator& generator) const
{
    runAny(steps, generator);
}
