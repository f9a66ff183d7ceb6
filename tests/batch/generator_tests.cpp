#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/boundeddraw.h"
#include "model/originalgenerator.h"
#include "model/ownedlattice.h"
#include "model/pcg64generator.h"
#include "model/sitechoice.h"

namespace {

// How often each result 0 to bound - 1 comes up when every Bits-bit draw is
// tried once; a draw that the method refuses (it asks for another) counts
// for no result.
template <unsigned Bits>
std::vector<std::uint64_t> acceptedCounts(std::uint32_t bound)
{
    std::vector<std::uint64_t> counts(bound, 0);
    for (std::uint64_t x = 0; x < (std::uint64_t(1) << Bits); ++x) {
        int calls = 0;
        // After a refusal the largest draw, which no bound refuses.
        const std::uint32_t result = boundedDraw<Bits>(bound, [&] {
            return calls++ == 0 ? x : (std::uint64_t(1) << Bits) - 1;
        });
        if (calls == 1)
            ++counts[result];
    }
    return counts;
}

TEST(BoundedDraw, EveryResultHasTheSameNumberOfDrawsOverAFullCycle)
{
    // 15-bit draws as the original generator gives them; 18-bit draws stand
    // in for its combined 30-bit ones on sides beyond 32768.
    const std::uint32_t sides15[] = {1, 2, 3, 5, 7, 20, 50, 400, 1000, 4097, 16385, 20000, 32767, 32768};
    for (std::uint32_t side : sides15) {
        SCOPED_TRACE("15 bits, side " + std::to_string(side));
        const std::vector<std::uint64_t> counts = acceptedCounts<15>(side);
        for (std::uint64_t count : counts)
            ASSERT_EQ(count, 32768u / side);
    }
    const std::uint32_t sides18[] = {32769, 65536, 100000, 131077};
    for (std::uint32_t side : sides18) {
        SCOPED_TRACE("18 bits, side " + std::to_string(side));
        const std::vector<std::uint64_t> counts = acceptedCounts<18>(side);
        for (std::uint64_t count : counts)
            ASSERT_EQ(count, (std::uint64_t(1) << 18) / side);
    }
}

// Pearson's chi-square of `draws` results 0 to side - 1 against equal chances.
template <typename Draw>
double chiSquare(std::uint32_t side, std::uint64_t draws, Draw&& draw)
{
    std::vector<std::uint64_t> counts(side, 0);
    for (std::uint64_t k = 0; k < draws; ++k)
        ++counts[draw()];
    const double expected = double(draws) / side;
    double sum = 0;
    for (std::uint64_t count : counts)
        sum += (count - expected) * (count - expected) / expected;
    return sum;
}

// The chi-square that 19 degrees of freedom exceed with probability 10^-6.
constexpr double kChiSquare19 = 64.0;

TEST(UniformSites, PassAChiSquareTestThatTheOriginalChoiceFails)
{
    const std::uint64_t draws = 2000000;
    OriginalGenerator original(1);
    Pcg64Generator pcg(1);
    EXPECT_LT(chiSquare(20, draws, [&] { return UniformSites::coordinate(20, original); }), kChiSquare19);
    EXPECT_LT(chiSquare(20, draws, [&] { return UniformSites::coordinate(20, pcg); }), kChiSquare19);
    // The original formula gives the last column 1 draw in 32768.
    OriginalGenerator originalSites(1);
    EXPECT_GT(chiSquare(20, draws, [&] { return OriginalSites::coordinate(20, originalSites); }), 1000 * kChiSquare19);

    // Beyond 32768 the original generator's two draws, in 20 bands of the side.
    const std::uint32_t side = 131077;
    OriginalGenerator wide(7);
    EXPECT_LT(chiSquare(20, draws, [&] { return std::uint64_t(UniformSites::coordinate(side, wide)) * 20 / side; }),
              kChiSquare19);
}

TEST(OriginalGenerator, CombinesTwoDrawsHighFirstBeyond32768)
{
    const std::uint32_t side = 100000;
    OriginalGenerator generator(12345);
    for (int k = 0; k < 1000; ++k) {
        OriginalGenerator copy = generator;
        const std::uint64_t high = copy.draw15();
        const std::uint64_t combined = high << 15 | copy.draw15();
        const std::uint32_t result = generator.below(side);
        // Rare refusals draw on; the others take exactly the two draws.
        if (generator == copy) {
            ASSERT_EQ(result, combined * side >> 30);
        }
    }
}

TEST(Pcg64Generator, IsSeededFromTheWordsOfAStandardSeedSequence)
{
    for (std::uint32_t seed : {0u, 1u, 2u, 4000u, 4294967295u}) {
        SCOPED_TRACE(seed);
        std::seed_seq sequence{seed};
        std::uint32_t words[8];
        sequence.generate(words, words + 8);
        const auto wordsFrom = [&](int first) {
            pcg_extras::pcg128_t value = 0;
            for (int k = first + 3; k >= first; --k)
                value = value << 32 | words[k];
            return value;
        };
        pcg64 expected(wordsFrom(4), wordsFrom(0));
        Pcg64Generator generator(seed);
        for (int k = 0; k < 10; ++k)
            ASSERT_EQ(generator.draw64(), expected());
    }
    // Neighbouring seeds share neither the stream nor the draws.
    Pcg64Generator one(1);
    Pcg64Generator two(2);
    EXPECT_NE(one.engine().increment(), two.engine().increment());
    EXPECT_NE(one.draw64(), two.draw64());
}

TEST(Pcg64Generator, UniformNumbersLieInZeroToOneAndFillAtTheirShare)
{
    Pcg64Generator generator(3);
    double sum = 0;
    for (int k = 0; k < 1000000; ++k) {
        const double u = generator.uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        sum += u;
    }
    EXPECT_NEAR(sum / 1000000, 0.5, 0.002);

    // Below P = 1 always, below P = 0 never, below 0.3 for 30 % of the cells.
    const std::uint32_t side = 1000;
    const OwnedLattice lattice(side, side);
    for (float probOne : {0.0f, 0.3f, 1.0f}) {
        randomFill(lattice.cells, side, side, probOne, generator);
        const auto ones = std::count(lattice.cells[0], lattice.cells[0] + side * side, 1);
        EXPECT_NEAR(double(ones) / (side * side), probOne, 0.002) << probOne;
    }
}

}  // namespace
