#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/engine.h"
#include "model/ownedlattice.h"
#include "model/pcg64generator.h"
#include "model/sitechoice.h"

namespace {

TEST(SiteScale, MatchesTheMainLoopsDivisionForEveryDraw)
{
    // Small sides, sides around the powers of two and the largest side the
    // lattice bounds allow.
    const std::uint32_t sides[] = {1, 2, 3, 20, 400, 4000, 32767, 32768, 32769, 65536, 100000, 131076, 131077};
    for (std::uint32_t side : sides) {
        const std::uint64_t scale = siteScale(side);
        for (std::uint32_t draw = 0; draw <= 32767; ++draw)
            ASSERT_EQ(scaleDraw(draw, scale), draw * (side - 1) / 32767u) << "side " << side << ", draw " << draw;
    }
}

struct Size {
    std::uint32_t width;
    std::uint32_t height;
    int rounds;
    std::uint64_t stepsPerRound;
    float probBelief;
};

// Each round fills the lattice afresh at random, then steps it with the plain
// path and, from the same start, with the engine in chunks of awkward lengths
// around the engine's lookahead; both must give the same cells and the same
// generator state after every chunk. Sizes with a probability of persuasion
// below 1 take the fourth draw; at 1 and above they take none.
template <typename Sites, typename Generator>
void expectEngineGivesThePlainStepsResults(SiteChoice sites, Boundary boundary)
{
    // The edge sizes: single cells, rows and columns, sides around the
    // uniform choice's 15-bit limit (two draws a coordinate beyond 32768
    // with the original generator), the largest sides, and a lattice beyond
    // the engine's far-memory bound.
    const Size sizes[] = {
        {1, 1, 3, 1000, 1.0f},          {1, 2, 20, 1000, 1.0f},        {2, 1, 20, 1000, 1.0f},
        {2, 2, 50, 1000, 1.0f},         {1, 50, 20, 5000, 1.0f},       {50, 1, 20, 5000, 1.0f},
        {3, 3, 100, 500, 1.0f},         {4, 5, 100, 1000, 1.0f},       {5, 4, 100, 1000, 1.0f},
        {20, 20, 20, 20000, 1.0f},
        {7, 300, 5, 100000, 1.0f},      {300, 7, 5, 100000, 1.0f},     {32768, 2, 1, 200000, 1.0f},
        {2, 32769, 1, 200000, 1.0f},    {131077, 1, 1, 300000, 1.0f},  {1, 131077, 1, 300000, 1.0f},
        {1100, 1000, 1, 2000000, 1.0f},
        {1, 1, 3, 1000, 0.5f},          {2, 1, 20, 1000, 0.25f},       {1, 50, 20, 5000, 0.75f},
        {4, 5, 100, 1000, 0.0f},        {20, 20, 20, 20000, 0.5f},     {20, 20, 5, 20000, 0.99999f},
        {20, 20, 5, 20000, 1.5f},       {7, 300, 5, 100000, 0.3f},     {2, 32769, 1, 200000, 0.5f},
        {131077, 1, 1, 300000, 0.6f},   {1100, 1000, 1, 2000000, 0.4f},
    };
    const std::uint64_t chunks[] = {0, 1, 15, 16, 17, 1000};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", P " +
                     std::to_string(size.probBelief));
        const std::size_t cellCount = std::size_t(size.width) * size.height;
        const OwnedLattice plainLattice(size.width, size.height);
        const OwnedLattice fastLattice(size.width, size.height);
        const Lattice plain = plainLattice.cells;
        const Lattice fast = fastLattice.cells;
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(fast, nullptr);
        const StepEngine engine(fast, size.width, size.height, size.probBelief, sites, boundary);
        Generator plainGenerator(size.width * 7919u + size.height);
        for (int round = 0; round < size.rounds; ++round) {
            randomFill(plain, size.width, size.height, 0.5f, plainGenerator);
            std::memcpy(fast[0], plain[0], cellCount);
            Generator fastGenerator = plainGenerator;
            std::uint64_t done = 0;
            for (std::size_t k = 0; done < size.stepsPerRound; ++k) {
                const std::uint64_t chunk = k < std::size(chunks) ? chunks[k] : size.stepsPerRound - done;
                for (std::uint64_t step = 0; step < chunk; ++step)
                    stepAtRandomSite<Sites>(plain, size.width, size.height, plainGenerator, size.probBelief,
                                            boundary);
                engine.run(chunk, fastGenerator);
                done += chunk;
                ASSERT_TRUE(fastGenerator == plainGenerator) << "step " << done;
                ASSERT_EQ(std::memcmp(fast[0], plain[0], cellCount), 0) << "round " << round << ", step " << done;
            }
        }
    }
}

TEST(StepEngine, GivesExactlyThePlainStepsResultsForEveryGeneratorSiteChoiceAndBoundary)
{
    for (const Boundary boundary : {Boundary::Open, Boundary::Periodic}) {
        SCOPED_TRACE(boundary == Boundary::Open ? "open edges" : "periodic edges");
        {
            SCOPED_TRACE("original generator, original sites");
            expectEngineGivesThePlainStepsResults<OriginalSites, OriginalGenerator>(SiteChoice::Original, boundary);
        }
        {
            SCOPED_TRACE("original generator, uniform sites");
            expectEngineGivesThePlainStepsResults<UniformSites, OriginalGenerator>(SiteChoice::Uniform, boundary);
        }
        {
            SCOPED_TRACE("pcg64, original sites");
            expectEngineGivesThePlainStepsResults<OriginalSites, Pcg64Generator>(SiteChoice::Original, boundary);
        }
        {
            SCOPED_TRACE("pcg64, uniform sites");
            expectEngineGivesThePlainStepsResults<UniformSites, Pcg64Generator>(SiteChoice::Uniform, boundary);
        }
    }
}

// A pcg64 whose draw after `drawsBefore` others is `draw`. pcg64's output
// from its 128-bit state is the two 64-bit halves xored and rotated right by
// the state's top six bits, so a state giving `draw` is built from any high
// half, then stepped back through s -> a s + c.
Pcg64Generator pcgWithDraw(std::uint64_t draw, int drawsBefore)
{
    using State = Pcg64Generator::Engine::State;
    Pcg64Generator generator(5);
    const std::uint64_t high = 0x9E3779B97F4A7C15u;
    const unsigned rotation = high >> 58;
    const std::uint64_t low = ((draw << rotation) | (draw >> ((64 - rotation) & 63))) ^ high;
    const State multiplier = Pcg64Generator::Engine::multiplier();
    State inverse = multiplier;  // Newton's iteration doubles the correct low bits each time
    for (int k = 0; k < 7; ++k)
        inverse *= 2 - multiplier * inverse;
    State state = State(high) << 64 | low;
    for (int k = 0; k <= drawsBefore; ++k)
        state = (state - generator.engine().increment()) * inverse;
    generator.engine().state() = state;
    return generator;
}

TEST(StepEngine, RedrawsAStepWithARefusedDrawAsTheSingleStepDoes)
{
    struct Case {
        const char* what;
        std::uint32_t width, height;
        std::uint64_t draw;
        int drawsBefore;
        float probBelief;
    };
    // Draw 0 gives a low part of 0: refused when 2^64 is no multiple of the
    // side (3, 5), taken when it is (4).
    const Case cases[] = {
        {"column refused", 3, 4, 0, 0, kAlwaysPersuades},
        {"row refused", 4, 5, 0, 1, kAlwaysPersuades},
        {"column taken", 4, 3, 0, 0, kAlwaysPersuades},
        {"refused in a later step", 3, 3, 0, 7, kAlwaysPersuades},
        {"refused in a later step with the persuasion draw", 3, 3, 0, 8, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pcg64Generator plainGenerator = pcgWithDraw(c.draw, c.drawsBefore);
        Pcg64Generator check = plainGenerator;
        for (int k = 0; k < c.drawsBefore; ++k)
            check.draw64();
        ASSERT_EQ(check.draw64(), c.draw);

        const std::size_t cellCount = std::size_t(c.width) * c.height;
        const OwnedLattice plainLattice(c.width, c.height);
        const OwnedLattice fastLattice(c.width, c.height);
        const Lattice plain = plainLattice.cells;
        const Lattice fast = fastLattice.cells;
        Pcg64Generator fillGenerator(9);
        randomFill(plain, c.width, c.height, 0.5f, fillGenerator);
        std::memcpy(fast[0], plain[0], cellCount);
        Pcg64Generator fastGenerator = plainGenerator;
        for (int step = 0; step < 40; ++step)
            stepAtRandomSite<UniformSites>(plain, c.width, c.height, plainGenerator, c.probBelief);
        StepEngine(fast, c.width, c.height, c.probBelief, SiteChoice::Uniform).run(40, fastGenerator);
        EXPECT_TRUE(fastGenerator == plainGenerator);
        EXPECT_EQ(std::memcmp(fast[0], plain[0], cellCount), 0);
    }
}

}  // namespace
