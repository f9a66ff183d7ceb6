#pragma once
#include <cstdint>

#include "model/lattice.h"
#include "model/originalgenerator.h"
#include "model/persuasion.h"

// How a step's column and row are drawn.
enum class SiteChoice {
    // As the main loop does: draw x (side - 1) / 32767 from a 15-bit draw, so
    // the last column or row comes up only for the draw 32767.
    Original,
    // Every column 0 to W - 1 and every row 0 to H - 1 equally likely.
    Uniform,
};

struct OriginalSites {
    template <typename Generator>
    static std::uint32_t coordinate(std::uint32_t side, Generator& generator)
    {
        return (generator.draw15() * (side - 1)) / 32767u;
    }
};

struct UniformSites {
    template <typename Generator>
    static std::uint32_t coordinate(std::uint32_t side, Generator& generator)
    {
        return generator.below(side);
    }
};

// Where a step acts: column i, row j, whether the partner is the vertical
// neighbour, and whether an agreeing pair persuades.
struct StepSite {
    std::uint32_t i;
    std::uint32_t j;
    bool vertical;
    bool persuades;
};

// A step's draws, in the main loop's order: column, row, the coin, and below
// certain persuasion the persuasion draw, all from the same generator.
// Always inlined, for the stepping engine's loops that draw so at every
// step: the compiler otherwise leaves it out of some of them.
template <typename Sites, typename Generator>
[[gnu::always_inline]] inline StepSite drawStepSiteInline(std::uint32_t width, std::uint32_t height,
                                                          Generator& generator, float probBelief)
{
    const std::uint32_t i = Sites::coordinate(width, generator);
    const std::uint32_t j = Sites::coordinate(height, generator);
    const bool vertical = generator.coin();
    return {i, j, vertical, drawPersuades(generator, probBelief)};
}

// The same, inlined or not as the compiler sees fit.
template <typename Sites, typename Generator>
StepSite drawStepSite(std::uint32_t width, std::uint32_t height, Generator& generator, float probBelief)
{
    return drawStepSiteInline<Sites>(width, height, generator, probBelief);
}

// One step at a site drawn from any generator with either site choice.
template <typename Sites, typename Generator>
void stepAtRandomSite(Lattice cells, std::uint32_t width, std::uint32_t height, Generator& generator,
                      float probBelief, Boundary boundary = Boundary::Open)
{
    const StepSite site = drawStepSite<Sites>(width, height, generator, probBelief);
    if (site.persuades)
        persuadeAt(cells, width, height, site.i, site.j, site.vertical, boundary);
}

// One step as the main loop takes it, on the original generator's state:
// three draws, column, row, then the coin, and a fourth when probBelief is
// below 1.
inline void stepAtRandomSite(Lattice cells, std::uint32_t width, std::uint32_t height,
                             std::uint32_t& generatorState, float probBelief)
{
    OriginalGenerator generator(generatorState);
    stepAtRandomSite<OriginalSites>(cells, width, height, generator, probBelief);
    generatorState = generator.state;
}

// The same quotient draw x (side - 1) / 32767 as one multiplication and a
// shift: (draw x m) >> 32 with m = ceil((side - 1) x 2^32 / 32767).
// Why it is exact: write m = ((side - 1) x 2^32 + e) / 32767 with 0 <= e < 32767.
// Then draw x m / 2^32 = draw x (side - 1) / 32767 + draw x e / (32767 x 2^32),
// and the added term is below draw / 2^32 <= 32767 / 2^32 < 1 / 32767. The
// fraction of draw x (side - 1) / 32767 is a multiple of 1 / 32767 and at
// most 32766 / 32767, so the added term never carries it past the next
// integer: the floors agree for every draw 0 to 32767 and every side. Within
// the lattice bounds (where draw x (side - 1) also fits the main loop's 32
// bits) m is below 2^34 and draw x m below 2^49.
inline std::uint64_t siteScale(std::uint32_t side)
{
    return ((std::uint64_t(side - 1) << 32) + 32766u) / 32767u;
}

inline std::uint32_t scaleDraw(std::uint32_t draw, std::uint64_t scale)
{
    return static_cast<std::uint32_t>((draw * scale) >> 32);
}
