#pragma once
// The stepping engine's draws on pcg64, for the files that instantiate its
// loops on pcg64.
#include "model/engineloop.h"
#include "model/pcg64generator.h"

namespace engineloop {

using Engine = Pcg64Generator::Engine;
using State = Engine::State;

// pcg64's step s -> a s + c, with a its fixed multiplier and c its stream's
// increment, taken three times, a^3 s + (a^2 + a + 1) c, and four times,
// a^4 s + (a^3 + a^2 + a + 1) c.
constexpr State kMultiplier = Engine::multiplier();
constexpr State kThreeMultipliers = kMultiplier * kMultiplier * kMultiplier;
constexpr State kFourMultipliers = kThreeMultipliers * kMultiplier;

// Uniform sites from pcg64 with the step's last state (after the coin, or
// after the persuasion draw) computed straight from the state before it, so that one step waits on one 128-bit
// multiplication of the state instead of three in a row; the column's and
// the row's states come off that chain. A step with a refused draw (its low
// part below 2^64 modulo the side, less than once in 2^46 draws) is drawn
// again the plain way.
template <>
class SiteDraws<UniformSites, Pcg64Generator> {
public:
    SiteDraws(std::uint32_t width, std::uint32_t height, float probBelief, const Pcg64Generator& generator)
        : width_(width),
          height_(height),
          probBelief_(probBelief),
          refusedColumns_((0 - std::uint64_t(width)) % width),
          refusedRows_((0 - std::uint64_t(height)) % height),
          generator_(generator),
          increment_(generator.engine().increment()),
          threeIncrements_(increment_ * (kMultiplier * kMultiplier + kMultiplier + 1)),
          fourIncrements_(threeIncrements_ * kMultiplier + increment_)
    {
    }

    template <bool Persuasion>
    [[gnu::always_inline]] StepSite next()
    {
        State& state = generator_.engine().state();
        const State afterColumn = state * kMultiplier + increment_;
        const State afterRow = afterColumn * kMultiplier + increment_;
        const State afterCoin = state * kThreeMultipliers + threeIncrements_;
        const State column = State(Engine::output(afterColumn)) * width_;
        const State row = State(Engine::output(afterRow)) * height_;
        if (__builtin_expect(std::uint64_t(column) < refusedColumns_ || std::uint64_t(row) < refusedRows_, 0)) {
            const Redrawn redrawn = drawPlainly(width_, height_, probBelief_, generator_);
            state = redrawn.state;
            return redrawn.site;
        }
        bool persuades = true;
        if (Persuasion) {
            const State afterBelief = state * kFourMultipliers + fourIncrements_;
            persuades = Pcg64Generator::uniformOf(Engine::output(afterBelief)) < probBelief_;
            state = afterBelief;
        } else {
            state = afterCoin;
        }
        const bool vertical = Pcg64Generator::coinOf(Engine::output(afterCoin));
        return {std::uint32_t(column >> 64), std::uint32_t(row >> 64), vertical, persuades};
    }
    const Pcg64Generator& generator() const { return generator_; }

private:
    struct Redrawn {
        StepSite site;
        State state;
    };
    // Out of line and on a copy, so that the state in the loop stays in registers.
    __attribute__((noinline)) static Redrawn drawPlainly(std::uint32_t width, std::uint32_t height,
                                                         float probBelief, Pcg64Generator generator)
    {
        const StepSite site = drawStepSite<UniformSites>(width, height, generator, probBelief);
        return {site, generator.engine().state()};
    }

    std::uint32_t width_;
    std::uint32_t height_;
    float probBelief_;
    // 2^64 modulo the side.
    std::uint64_t refusedColumns_;
    std::uint64_t refusedRows_;
    Pcg64Generator generator_;
    State increment_;
    State threeIncrements_;
    State fourIncrements_;
};

}  // namespace engineloop
