#pragma once
#include <cstdint>

#include "model/boundeddraw.h"
#include "model/random.h"

// The desktop program's generator (nextRandom, 15-bit draws) as a value with
// the operations every generator of a run offers: a 15-bit draw, a draw
// compared with a probability (the random fill, the persuasion draw), the
// coin, and a column or row without bias.
class OriginalGenerator {
public:
    explicit OriginalGenerator(std::uint32_t seed) : state(seed) {}

    // 0 to 32767.
    std::uint32_t draw15() { return static_cast<std::uint32_t>(nextRandom(state)); }
    // As the Random command and the persuasion draw decide: draw / 32767 below it.
    bool drawBelow(double probability) { return ::drawBelow(static_cast<int>(draw15()), probability); }
    // The lowest bit of a draw, as the persuasion step takes it.
    bool coin() { return draw15() & 1; }
    // 0 to side - 1, all equally likely: from one 15-bit draw while the side
    // is at most 32768, beyond that from two, the first giving the high bits.
    std::uint32_t below(std::uint32_t side)
    {
        if (side <= 32768)
            return boundedDraw<15>(side, [this] { return draw15(); });
        return boundedDraw<30>(side, [this] {
            const std::uint32_t high = draw15();
            return high << 15 | draw15();
        });
    }

    bool operator==(const OriginalGenerator& other) const { return state == other.state; }

    std::uint32_t state;
};
