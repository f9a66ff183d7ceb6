#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/engine.h"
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
TEST(StepEngine, GivesExactlyThePlainStepsResults)
{
    const Size sizes[] = {
        {1, 1, 3, 1000, 1.0f},          {1, 2, 20, 1000, 1.0f},       {2, 1, 20, 1000, 1.0f},
        {2, 2, 50, 1000, 1.0f},         {1, 50, 20, 5000, 1.0f},      {50, 1, 20, 5000, 1.0f},
        {3, 3, 100, 500, 1.0f},         {4, 5, 100, 1000, 1.0f},      {20, 20, 20, 20000, 1.0f},
        {7, 300, 5, 100000, 1.0f},      {300, 7, 5, 100000, 1.0f},    {131077, 1, 1, 300000, 1.0f},
        {1, 131077, 1, 300000, 1.0f},   {1100, 1000, 1, 2000000, 1.0f},
        {1, 1, 3, 1000, 0.5f},          {2, 1, 20, 1000, 0.25f},      {1, 50, 20, 5000, 0.75f},
        {4, 5, 100, 1000, 0.0f},        {20, 20, 20, 20000, 0.5f},    {20, 20, 5, 20000, 0.99999f},
        {20, 20, 5, 20000, 1.5f},       {7, 300, 5, 100000, 0.3f},    {131077, 1, 1, 300000, 0.6f},
        {1100, 1000, 1, 2000000, 0.4f},
    };
    const std::uint64_t chunks[] = {0, 1, 15, 16, 17, 1000};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const std::size_t cellCount = std::size_t(size.width) * size.height;
        Lattice plain = createLattice(size.width, size.height, 0);
        Lattice fast = createLattice(size.width, size.height, 0);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(fast, nullptr);
        const StepEngine engine(fast, size.width, size.height, size.probBelief);
        std::uint32_t plainState = size.width * 7919u + size.height;
        for (int round = 0; round < size.rounds; ++round) {
            randomFill(plain, size.width, size.height, 0.5f, plainState);
            std::memcpy(fast[0], plain[0], cellCount);
            std::uint32_t fastState = plainState;
            std::uint64_t done = 0;
            for (std::size_t k = 0; done < size.stepsPerRound; ++k) {
                const std::uint64_t chunk = k < std::size(chunks) ? chunks[k] : size.stepsPerRound - done;
                for (std::uint64_t step = 0; step < chunk; ++step)
                    stepAtRandomSite(plain, size.width, size.height, plainState, size.probBelief);
                engine.run(chunk, fastState);
                done += chunk;
                ASSERT_EQ(fastState, plainState)
                    << size.width << " x " << size.height << ", P " << size.probBelief << ", step " << done;
                ASSERT_EQ(std::memcmp(fast[0], plain[0], cellCount), 0) << size.width << " x " << size.height
                    << ", P " << size.probBelief << ", round " << round << ", step " << done;
            }
        }
        destroyLattice(plain);
        destroyLattice(fast);
    }
}

}  // namespace
