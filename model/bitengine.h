#pragma once
#include <cstdint>
#include <vector>

#include "model/bitlattice.h"
#include "model/originalgenerator.h"
#include "model/persuasion.h"
#include "model/sitechoice.h"

class Pcg64Generator;

// Takes many persuasion steps on a lattice of one bit per cell, with exactly
// the result of stepAtRandomSite called once per step on the same cells as
// bytes, with the same generator, site choice, boundary and probability of
// persuasion. A step's block is, in each of the one or two bands of columns
// it touches, four words one after the other set through masks: one or two
// cache lines, and the lattice takes an eighth of the memory of one byte
// per cell. The engine keeps a pointer to the lattice: the lattice must
// outlive it.
class BitEngine {
public:
    BitEngine(BitLattice& lattice, float probBelief, SiteChoice sites = SiteChoice::Original,
              Boundary boundary = Boundary::Open);

    // Takes `steps` steps drawing from generator; the one on pcg64 is in
    // the vellomar_pcg64 library.
    void run(std::uint64_t steps, OriginalGenerator& generator) const;
    void run(std::uint64_t steps, Pcg64Generator& generator) const;

private:
    // Indexed by column x 2 + coin: where the pair's two cells lie (the
    // start of their band, and the bit in its words), and the block's
    // columns as masks on the words of its band and of the next one. A coin
    // without a partner, and a step that does not persuade, have masks of 0:
    // the step then writes nothing whatever its pair holds. 32 bytes, so
    // that the plans of a wide lattice take little of the caches.
    struct ColumnPlan {
        std::uint32_t pairFirst;
        std::uint32_t pairLast;
        std::uint32_t band;
        std::uint8_t bitFirst;
        std::uint8_t bitLast;
        std::uint64_t mask;
        std::uint64_t nextMask;
    };
    // Indexed by row x 2 + coin: the pair's rows, the block's first row and
    // which of the four rows from it the block takes (bit k for row
    // first + k), or kWrapped for a block round the top and bottom rows of
    // a periodic lattice, whose rows wrappedRows_ holds.
    struct RowPlan {
        std::uint32_t pairFirst;
        std::uint32_t pairLast;
        std::uint32_t first;
        std::uint32_t rows;
    };
    static constexpr std::uint32_t kWrapped = 16;
    // The band of a block round the sides of a periodic lattice that is
    // neither its first band nor the next.
    struct ThirdBand {
        std::uint32_t band;
        std::uint64_t mask;
    };
    struct Site {
        const ColumnPlan* column;
        const RowPlan* row;
    };

    template <typename Generator>
    void runAny(std::uint64_t steps, Generator& generator) const;

    template <bool FarMemory, bool Persuasion, bool Wraps, typename Draws, typename Generator>
    void runWith(std::uint64_t steps, Draws& draws, Generator& generator) const;

    // Sets a block whose rows or columns wrap round a periodic lattice.
    void fillWrapped(const Site& site, std::uint64_t fill) const;

    std::uint64_t* words_;
    SiteChoice sites_;
    float probBelief_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t bandStride_;
    // Whether the lattice lies beyond the caches (kFarMemoryBytes), and
    // whether some blocks wrap round the top and bottom rows or take a
    // third band.
    bool farMemory_;
    bool wraps_;
    // The column plans, followed by that of a step that does not persuade.
    std::vector<ColumnPlan> columns_;
    std::vector<ThirdBand> thirdBands_;
    std::vector<RowPlan> rows_;
    // The block's four rows (some repeated) of each plan marked kWrapped.
    std::vector<std::uint32_t> wrappedRows_;
};
