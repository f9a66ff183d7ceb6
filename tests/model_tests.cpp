#include <gtest/gtest.h>

#include <vector>

#include "model/persuasion.h"
#include "model_fixture.h"

namespace {

using Model = ModelTest;

// The generator state from which the next draw gives the wanted coin.
std::uint32_t stateForCoin(int coin)
{
    std::uint32_t candidate = 1;
    for (;;) {
        std::uint32_t probe = candidate;
        if ((nextRandom(probe) & 1) == coin)
            return candidate;
        candidate = probe;
    }
}

TEST_F(Model, GeneratorGivesTheSameSequenceInEveryRun)
{
    const std::vector<int> expected{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    std::vector<int> drawn;
    for (int k = 0; k < 10; ++k)
        drawn.push_back(nextRandom(generator));
    EXPECT_EQ(drawn, expected);
}

TEST_F(Model, RandomFillTakesOneDrawPerCellColumnByColumn)
{
    fill(0.5f);
    const int expectedColumn0[] = {1, 0, 1, 0, 0, 1, 1, 0};
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(lattice.cells[0][j], expectedColumn0[j]) << "row " << j;
    int ones = 0;
    for (std::uint32_t i = 0; i < 20; ++i)
        for (std::uint32_t j = 0; j < 20; ++j)
            ones += lattice.cells[i][j];
    EXPECT_EQ(ones, 191);

    generator = kGeneratorStart;
    ASSERT_TRUE(resize(3, 3));
    fill(0.5f);
    EXPECT_EQ(rows(), "110/000/101");
}

TEST_F(Model, RandomFillFollowsTheProbabilityOutsideZeroToOne)
{
    struct Case {
        float probOne;
        char expectedDigit;
    } cases[] = {{0.0f, '0'}, {-1.0f, '0'}, {2.0f, '1'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probOne);
        fill(c.probOne);
        EXPECT_EQ(rows(), uniformRows(20, 20, c.expectedDigit));
    }
    // Exactly 1 leaves a 0 only where the draw was 32767.
    ASSERT_TRUE(resize(1, 40000));
    std::uint32_t probe = generator;
    fill(1.0f);
    for (std::uint32_t j = 0; j < 40000; ++j)
        ASSERT_EQ(lattice.cells[0][j], nextRandom(probe) == 32767 ? 0 : 1) << j;
}

TEST_F(Model, ResizeKeepsTheSameSizeAndReplacesAnother)
{
    lattice.cells[3][4] = 1;
    const Lattice before = lattice.cells;
    ASSERT_TRUE(resize(20, 20));
    EXPECT_EQ(lattice.cells, before);
    EXPECT_EQ(lattice.cells[3][4], 1);

    ASSERT_TRUE(resize(30, 20));
    EXPECT_EQ(lattice.width, 30u);
    EXPECT_EQ(rows(), uniformRows(30, 20, '0'));
    ASSERT_TRUE(resize(30, 7));
    EXPECT_EQ(lattice.height, 7u);
    EXPECT_EQ(rows(), uniformRows(30, 7, '0'));
}

TEST_F(Model, SizesOutsideTheBoundsChangeNothing)
{
    lattice.cells[1][1] = 1;
    const Lattice before = lattice.cells;
    const std::int64_t refused[][2] = {{0, 5}, {5, 0}, {-1, 5}, {131078, 1}, {1, 131078},
                                       {4097, 4096}, {5000000000, 1}};
    for (const auto& size : refused) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        EXPECT_FALSE(resize(size[0], size[1]));
        EXPECT_EQ(lattice.cells, before);
        EXPECT_EQ(lattice.width, 20u);
        EXPECT_EQ(lattice.height, 20u);
        EXPECT_EQ(createLattice(size[0], size[1], 0), nullptr);
    }
    EXPECT_EQ(lattice.cells[1][1], 1);
    EXPECT_FALSE(latticeSizeAllowed(131077, 128));
    EXPECT_TRUE(latticeSizeAllowed(131077, 127));
    EXPECT_TRUE(latticeSizeAllowed(4096, 4096));
    EXPECT_TRUE(resize(131077, 1));
}

TEST_F(Model, ClearLatticeLeavesTheGeneratorAlone)
{
    fill(0.5f);
    const std::uint32_t before = generator;
    clearLattice(lattice.cells, lattice.width, lattice.height);
    EXPECT_EQ(rows(), uniformRows(20, 20, '0'));
    EXPECT_EQ(generator, before);
}

// Each case sets the site and the expected partner to 1 on a lattice of
// zeros; a step then fills both 3 x 3 blocks, cut off at the edges.
struct PartnerCase {
    std::uint32_t width, height, i, j;
    int coin;
    bool hasPartner;
    std::uint32_t pi, pj;
};

void PrintTo(const PartnerCase& c, std::ostream* out)
{
    *out << c.width << "x" << c.height << " site " << c.i << "," << c.j << " coin " << c.coin;
}

class PartnerRule : public Model, public ::testing::WithParamInterface<PartnerCase> {};

TEST_P(PartnerRule, PairsTheSiteWithItsNeighbourInsideTheLattice)
{
    const PartnerCase c = GetParam();
    ASSERT_TRUE(resize(c.width, c.height));
    lattice.cells[c.i][c.j] = 1;
    if (c.hasPartner)
        lattice.cells[c.pi][c.pj] = 1;
    const std::string before = rows();

    generator = stateForCoin(c.coin);
    std::uint32_t afterOneDraw = generator;
    nextRandom(afterOneDraw);
    persuasionStep(lattice.cells, lattice.width, lattice.height, c.i, c.j, generator, kAlwaysPersuades);
    EXPECT_EQ(generator, afterOneDraw);

    if (!c.hasPartner) {
        EXPECT_EQ(rows(), before);
        return;
    }
    const auto inBlock = [](std::uint32_t x, std::uint32_t y, std::uint32_t cx, std::uint32_t cy) {
        return x + 1 >= cx && x <= cx + 1 && y + 1 >= cy && y <= cy + 1;
    };
    for (std::uint32_t x = 0; x < c.width; ++x)
        for (std::uint32_t y = 0; y < c.height; ++y)
            EXPECT_EQ(lattice.cells[x][y], inBlock(x, y, c.i, c.j) || inBlock(x, y, c.pi, c.pj) ? 1 : 0)
                << "cell " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    EdgesAndCorners, PartnerRule,
    ::testing::Values(
        PartnerCase{5, 5, 2, 2, 0, true, 3, 2}, PartnerCase{5, 5, 2, 2, 1, true, 2, 3},
        PartnerCase{5, 5, 4, 2, 0, true, 3, 2}, PartnerCase{5, 5, 2, 4, 1, true, 2, 3},
        PartnerCase{5, 5, 0, 2, 0, true, 1, 2}, PartnerCase{5, 5, 2, 0, 1, true, 2, 1},
        PartnerCase{5, 5, 0, 0, 0, true, 1, 0}, PartnerCase{5, 5, 0, 0, 1, true, 0, 1},
        PartnerCase{5, 5, 4, 4, 0, true, 3, 4}, PartnerCase{5, 5, 4, 4, 1, true, 4, 3},
        PartnerCase{5, 5, 4, 0, 0, true, 3, 0}, PartnerCase{5, 5, 0, 4, 1, true, 0, 3},
        PartnerCase{1, 5, 0, 2, 0, false, 0, 0}, PartnerCase{1, 5, 0, 4, 1, true, 0, 3},
        PartnerCase{5, 1, 2, 0, 1, false, 0, 0}, PartnerCase{5, 1, 4, 0, 0, true, 3, 0},
        PartnerCase{1, 1, 0, 0, 0, false, 0, 0}, PartnerCase{1, 1, 0, 0, 1, false, 0, 0},
        PartnerCase{2, 2, 1, 1, 0, true, 0, 1}, PartnerCase{2, 2, 1, 1, 1, true, 1, 0}));

TEST_F(Model, StepExamples)
{
    struct Case {
        const char* before;
        std::uint32_t i, j;
        int coin;
        const char* after;
    } cases[] = {
        // A horizontal pair of 1s spreads over rows 0 to 2.
        {"0000/0000/0110/0000", 1, 1, 0, "0000/1111/1111/1111"},
        // The vertical partner disagrees: nothing happens.
        {"0000/0000/0110/0000", 1, 1, 1, "0000/0000/0110/0000"},
        // At a corner the blocks are cut off.
        {"000/000/110", 0, 0, 0, "000/111/111"},
        // Agreeing 0s impose 0 as well.
        {"111/111/001", 0, 0, 0, "111/000/000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        lattice = latticeOf(c.before);
        generator = stateForCoin(c.coin);
        persuasionStep(lattice.cells, lattice.width, lattice.height, c.i, c.j, generator, kAlwaysPersuades);
        EXPECT_EQ(rows(), c.after);
    }
}

TEST_F(Model, PeriodicEdgesWrapThePartnerAndTheBlocks)
{
    struct Case {
        const char* before;
        std::uint32_t i, j;
        bool vertical;
        const char* afterOpen;
        const char* afterPeriodic;
    } cases[] = {
        // An axis of length 1 has no partner along it.
        {"1", 0, 0, false, "1", "1"},
        {"1", 0, 0, true, "1", "1"},
        {"1/0/1", 0, 0, false, "1/0/1", "1/0/1"},
        // The top row's partner is row 0, and the blocks cover the column twice.
        {"1/0/1", 0, 2, true, "1/0/1", "1/1/1"},
        // On 2 x 2 both partners are the same cell; every block covers the lattice.
        {"00/11", 1, 0, false, "11/11", "11/11"},
        // The last column pairs with column 0 and its block reaches round.
        {"000/000/101", 2, 0, false, "000/000/101", "111/111/111"},
        // Each block wraps on both axes; row 2 lies outside both.
        {"00000/00000/00000/10001", 4, 0, false, "00000/00000/00000/10001", "11011/00000/11011/11011"},
        {"00001/00000/00000/00001", 4, 3, true, "00001/00000/00000/00001", "10011/10011/10011/10011"},
        // Open edges pair the last column with the one before it; the torus does not.
        {"00000/00000/00000/00011", 4, 0, false, "00000/00000/00111/00111", "00000/00000/00000/00011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + (c.vertical ? " vertical" : " horizontal"));
        for (const Boundary boundary : {Boundary::Open, Boundary::Periodic}) {
            lattice = latticeOf(c.before);
            persuadeAt(lattice.cells, lattice.width, lattice.height, c.i, c.j, c.vertical, boundary);
            EXPECT_EQ(rows(), boundary == Boundary::Open ? c.afterOpen : c.afterPeriodic);
        }
    }
}

// The first generator state, along the sequence from 1, from which the next
// draw gives the coin and the draw after it is `draw`.
std::uint32_t stateForCoinThenDraw(int coin, int draw)
{
    for (std::uint32_t candidate = 1;; nextRandom(candidate)) {
        std::uint32_t probe = candidate;
        if ((nextRandom(probe) & 1) == coin && nextRandom(probe) == draw)
            return candidate;
    }
}

TEST_F(Model, BelowOneAnAgreeingPairPersuadesOnlyWhenTheDrawAfterTheCoinFallsBelow)
{
    struct Case {
        float probBelief;
        int drawAfterCoin;
        bool takesThatDraw;
        bool persuades;
    } cases[] = {
        // 1 or more: no draw after the coin, and the pair always persuades.
        {1.0f, 32767, false, true},
        {2.0f, 0, false, true},
        // 16383 / 32767 is just below 0.5, 16384 / 32767 just above.
        {0.5f, 16383, true, true},
        {0.5f, 16384, true, false},
        // Strictly below: at 0 no draw persuades, not even 0.
        {0.0f, 0, true, false},
        {-1.0f, 0, true, false},
        // Just below 1 the top draw does not persuade; the one under it does.
        {0.99999f, 32767, true, false},
        {0.99999f, 32766, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "P " << c.probBelief << ", draw " << c.drawAfterCoin);
        lattice = latticeOf("0000/0000/0110/0000");
        generator = stateForCoinThenDraw(0, c.drawAfterCoin);
        std::uint32_t expected = generator;
        nextRandom(expected);
        if (c.takesThatDraw)
            nextRandom(expected);
        persuasionStep(lattice.cells, lattice.width, lattice.height, 1, 1, generator, c.probBelief);
        EXPECT_EQ(generator, expected);
        EXPECT_EQ(rows(), c.persuades ? "0000/1111/1111/1111" : "0000/0000/0110/0000");
    }
}

TEST_F(Model, BelowOneEveryStepTakesTheDrawAfterTheCoin)
{
    // Pairs that disagree and sites with no partner take it too.
    struct Case {
        const char* before;
        std::uint32_t i, j;
    } cases[] = {{"0101/1010/0101/1010", 1, 1}, {"1", 0, 0}, {"0/1/0", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        for (int coin : {0, 1}) {
            lattice = latticeOf(c.before);
            generator = stateForCoin(coin);
            std::uint32_t expected = generator;
            nextRandom(expected);
            nextRandom(expected);
            persuasionStep(lattice.cells, lattice.width, lattice.height, c.i, c.j, generator, 0.5f);
            EXPECT_EQ(generator, expected) << "coin " << coin;
            EXPECT_EQ(rows(), c.before) << "coin " << coin;
        }
    }
}

TEST_F(Model, UniformLatticeNeverChangesButEveryStepDraws)
{
    lattice = latticeOf("111/111/111");
    for (int k = 0; k < 20; ++k) {
        std::uint32_t expected = generator;
        nextRandom(expected);
        persuasionStep(lattice.cells, 3, 3, static_cast<std::uint32_t>(k % 3), static_cast<std::uint32_t>(k / 7),
                       generator, kAlwaysPersuades);
        ASSERT_EQ(generator, expected);
    }
    EXPECT_EQ(rows(), "111/111/111");
}

}  // namespace
