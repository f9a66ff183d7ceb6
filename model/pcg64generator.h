#pragma once
#include <cstdint>
#include <random>

#include <pcg_random.hpp>

#include "model/boundeddraw.h"

// pcg-cpp's pcg64 (128-bit state, 64-bit draws), seeded from a run's 32-bit
// seed alone: pcg64(std::seed_seq{seed}). The C++ standard's seed_seq makes
// eight 32-bit words w0 ... w7 of the seed; pcg64 takes w0 to w3 (w0 the
// lowest) as its stream and w4 to w7 as its start state, so runs of nearby
// seeds get unrelated streams as well as unrelated states.
class Pcg64Generator {
public:
    explicit Pcg64Generator(std::uint32_t seed) : engine_(std::seed_seq{seed}) {}

    std::uint64_t draw64() { return engine_(); }
    // The top 15 bits of a draw, for the original site formula.
    std::uint32_t draw15() { return static_cast<std::uint32_t>(draw64() >> 49); }
    // The top 53 bits of a draw as a double in [0, 1).
    static double uniformOf(std::uint64_t draw) { return static_cast<double>(draw >> 11) * 0x1.0p-53; }
    double uniform() { return uniformOf(draw64()); }
    // Whether a draw, as a double in [0, 1), falls below the probability.
    bool drawBelow(double probability) { return uniform() < probability; }
    // The top bit of a draw.
    static bool coinOf(std::uint64_t draw) { return draw >> 63; }
    bool coin() { return coinOf(draw64()); }
    // 0 to side - 1, all equally likely, from 64-bit draws.
    std::uint32_t below(std::uint32_t side)
    {
        return boundedDraw<64>(side, [this] { return draw64(); });
    }

    bool operator==(const Pcg64Generator& other) const { return engine_ == other.engine_; }

    // pcg64 with its state open, for the stepping engine, which advances it
    // by a whole step's draws at once.
    class Engine : public pcg64 {
    public:
        using State = pcg_extras::pcg128_t;
        using pcg64::pcg64;
        using pcg64::increment;
        using pcg64::multiplier;
        using pcg64::output;
        State& state() { return state_; }
    };
    Engine& engine() { return engine_; }
    const Engine& engine() const { return engine_; }

private:
    Engine engine_;
};
