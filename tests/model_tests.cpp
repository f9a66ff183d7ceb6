#include <gtest/gtest.h>

#include <vector>

#include "model_fixture.h"
#include "model/persuasion.h"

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

TEST_F(Model, StartsWithTheDefaults)
{
    const SimulationState fresh;
    EXPECT_EQ(fresh.width, 20u);
    EXPECT_EQ(fresh.height, 20u);
    EXPECT_EQ(fresh.enteredWidth, 20);
    EXPECT_EQ(fresh.enteredHeight, 20);
    EXPECT_EQ(fresh.probOne, 0.5f);
    EXPECT_EQ(fresh.probBelief, 1.0f);
    EXPECT_EQ(fresh.stepInterval, 0.005f);
    EXPECT_FALSE(fresh.running);
    EXPECT_EQ(fresh.stepCount, 0);
    EXPECT_EQ(fresh.lastCellI, 0);
    EXPECT_EQ(fresh.clientWidth, 0u);
    EXPECT_EQ(fresh.cells, nullptr);
}

TEST_F(Model, GeneratorGivesTheSameSequenceInEveryRun)
{
    const std::vector<int> expected{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    std::vector<int> drawn;
    for (int k = 0; k < 10; ++k)
        drawn.push_back(nextRandom());
    EXPECT_EQ(drawn, expected);
}

TEST_F(Model, RandomFillTakesOneDrawPerCellColumnByColumn)
{
    randomFill();
    const int expectedColumn0[] = {1, 0, 1, 0, 0, 1, 1, 0};
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(state.cells[0][j], expectedColumn0[j]) << "row " << j;
    int ones = 0;
    for (std::uint32_t i = 0; i < 20; ++i)
        for (std::uint32_t j = 0; j < 20; ++j)
            ones += state.cells[i][j];
    EXPECT_EQ(ones, 191);

    resetModel();
    ASSERT_TRUE(resizeLattice(3, 3));
    randomFill();
    EXPECT_EQ(stateRows(), "110/000/101");
}

TEST_F(Model, RandomFillFollowsTheProbabilityOutsideZeroToOne)
{
    struct Case {
        float probOne;
        char expectedDigit;
    } cases[] = {{0.0f, '0'}, {-1.0f, '0'}, {2.0f, '1'}};
    for (const Case& c : cases) {
        state.probOne = c.probOne;
        randomFill();
        EXPECT_EQ(stateRows(), uniformRows(20, 20, c.expectedDigit)) << c.probOne;
    }
    // Exactly 1 leaves a 0 only where the draw was 32767.
    ASSERT_TRUE(resizeLattice(1, 40000));
    state.probOne = 1.0f;
    std::uint32_t probe = randomState;
    randomFill();
    for (std::uint32_t j = 0; j < 40000; ++j)
        ASSERT_EQ(state.cells[0][j], nextRandom(probe) == 32767 ? 0 : 1) << j;
}

TEST_F(Model, ResizeKeepsTheSameSizeAndReplacesAnother)
{
    state.cells[3][4] = 1;
    ASSERT_TRUE(resizeLattice(20, 20));
    EXPECT_EQ(state.cells[3][4], 1);

    ASSERT_TRUE(resizeLattice(30, 20));
    EXPECT_EQ(state.width, 30u);
    EXPECT_EQ(stateRows(), uniformRows(30, 20, '0'));
    ASSERT_TRUE(resizeLattice(30, 7));
    EXPECT_EQ(stateRows(), uniformRows(30, 7, '0'));
}

TEST_F(Model, SizesOutsideTheBoundsChangeNothing)
{
    state.cells[1][1] = 1;
    const Lattice before = state.cells;
    const std::int64_t refused[][2] = {{0, 5}, {5, 0}, {-1, 5}, {131078, 1}, {1, 131078},
                                       {4097, 4096}, {5000000000, 1}};
    for (const auto& size : refused) {
        EXPECT_FALSE(resizeLattice(size[0], size[1])) << size[0] << " x " << size[1];
        EXPECT_EQ(state.cells, before);
        EXPECT_EQ(state.width, 20u);
        EXPECT_EQ(state.height, 20u);
        EXPECT_EQ(createLattice(size[0], size[1], 0), nullptr);
    }
    EXPECT_EQ(state.cells[1][1], 1);
    EXPECT_FALSE(latticeSizeAllowed(131077, 128));
    EXPECT_TRUE(latticeSizeAllowed(131077, 127));
    EXPECT_TRUE(latticeSizeAllowed(4096, 4096));
    EXPECT_TRUE(resizeLattice(131077, 1));
}

TEST_F(Model, ClearLatticeLeavesTheGeneratorAlone)
{
    randomFill();
    const std::uint32_t generator = randomState;
    clearLattice(state.cells, state.width, state.height);
    EXPECT_EQ(stateRows(), uniformRows(20, 20, '0'));
    EXPECT_EQ(randomState, generator);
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
    ASSERT_TRUE(resizeLattice(c.width, c.height));
    state.cells[c.i][c.j] = 1;
    if (c.hasPartner)
        state.cells[c.pi][c.pj] = 1;
    const std::string before = stateRows();

    randomState = stateForCoin(c.coin);
    std::uint32_t afterOneDraw = randomState;
    nextRandom(afterOneDraw);
    persuasionStep(c.i, c.j);
    EXPECT_EQ(randomState, afterOneDraw);

    if (!c.hasPartner) {
        EXPECT_EQ(stateRows(), before);
        return;
    }
    const auto inBlock = [](std::uint32_t x, std::uint32_t y, std::uint32_t cx, std::uint32_t cy) {
        return x + 1 >= cx && x <= cx + 1 && y + 1 >= cy && y <= cy + 1;
    };
    for (std::uint32_t x = 0; x < c.width; ++x)
        for (std::uint32_t y = 0; y < c.height; ++y)
            EXPECT_EQ(state.cells[x][y], inBlock(x, y, c.i, c.j) || inBlock(x, y, c.pi, c.pj) ? 1 : 0)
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
        setStateLattice(c.before);
        randomState = stateForCoin(c.coin);
        persuasionStep(c.i, c.j);
        EXPECT_EQ(stateRows(), c.after) << c.before;
    }
}

TEST_F(Model, UniformLatticeNeverChangesButEveryStepDraws)
{
    setStateLattice("111/111/111");
    for (int k = 0; k < 20; ++k) {
        std::uint32_t expected = randomState;
        nextRandom(expected);
        persuasionStep(static_cast<std::uint32_t>(k % 3), static_cast<std::uint32_t>(k / 7));
        ASSERT_EQ(randomState, expected);
    }
    EXPECT_EQ(stateRows(), "111/111/111");
}

}  // namespace
