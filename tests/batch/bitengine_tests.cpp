#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "batch/replicarun.h"
#include "files/latticefile.h"
#include "model/bitengine.h"
#include "model/ownedlattice.h"
#include "model/pcg64generator.h"
#include "model/sitechoice.h"

namespace {

// Whether every bit past the last column, and every spare word past the
// last row, is 0.
bool nothingOutsideTheCells(const BitLattice& bits)
{
    for (std::uint32_t band = 0; band < bits.bands(); ++band) {
        const std::uint32_t columns = std::min(bits.width() - band * 64, 64u);
        const std::uint64_t cells = columns == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << columns) - 1;
        for (std::uint32_t j = 0; j < bits.bandStride(); ++j) {
            const std::uint64_t word = bits.words()[std::size_t(band) * bits.bandStride() + j];
            if ((word & ~(j < bits.height() ? cells : 0)) != 0)
                return false;
        }
    }
    return true;
}

TEST(BitLattice, HoldsTheCellsOfAByteLatticeAndGivesThemBack)
{
    // Sides below, at and past a word's 64 bits, and a single row and column.
    const std::uint32_t sides[][2] = {{1, 1}, {1, 70}, {70, 1}, {63, 5}, {64, 3}, {65, 4}, {129, 2}, {200, 7}};
    for (const auto& side : sides) {
        const std::uint32_t width = side[0];
        const std::uint32_t height = side[1];
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const OwnedLattice bytes(width, height);
        const OwnedLattice back(width, height);
        OriginalGenerator generator(width * 31 + height);
        randomFill(bytes.cells, width, height, 0.5f, generator);
        BitLattice bits(width, height);
        bits.load(bytes.cells);
        for (std::uint32_t i = 0; i < width; ++i)
            for (std::uint32_t j = 0; j < height; ++j)
                ASSERT_EQ(bits.cell(i, j), bytes.cells[i][j] == 1) << "cell " << i << ", " << j;
        EXPECT_TRUE(nothingOutsideTheCells(bits));
        const std::uint8_t* first = bytes.cells[0];
        EXPECT_EQ(bits.ones(), std::uint64_t(std::count(first, first + std::size_t(width) * height, 1)));
        bits.store(back.cells);
        EXPECT_EQ(std::memcmp(back.cells[0], bytes.cells[0], std::size_t(width) * height), 0);
    }
}

// The random fill of bits draws as the byte fill does: the same cells, and
// the generator left in the same state, for both generators and any share.
template <typename Generator>
void expectBitFillIsTheByteFill(std::uint32_t width, std::uint32_t height, float probOne)
{
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + ", p1 " + std::to_string(probOne));
    const OwnedLattice bytes(width, height);
    Generator byteGenerator(width * 7 + height);
    Generator bitGenerator = byteGenerator;
    randomFill(bytes.cells, width, height, probOne, byteGenerator);
    BitLattice filled(width, height);
    EXPECT_TRUE(filled.fillRandom(probOne, bitGenerator, [] { return false; }));
    BitLattice loaded(width, height);
    loaded.load(bytes.cells);
    EXPECT_TRUE(bitGenerator == byteGenerator);
    EXPECT_TRUE(nothingOutsideTheCells(filled));
    EXPECT_EQ(std::memcmp(filled.words(), loaded.words(), filled.wordCount() * sizeof(std::uint64_t)), 0);
}

// A fill asked to stop between two bands of 64 columns says so and draws
// nothing for the columns it leaves: those before hold the byte fill's cells.
TEST(BitLattice, AFillStoppedBeforeABandLeavesItAndTheRestAsZeros)
{
    constexpr std::uint32_t kWidth = 200;
    constexpr std::uint32_t kHeight = 7;
    const OwnedLattice bytes(kWidth, kHeight);
    OriginalGenerator byteGenerator(11);
    OriginalGenerator bitGenerator = byteGenerator;
    randomFill(bytes.cells, kWidth, kHeight, 0.5f, byteGenerator);
    OriginalGenerator drawnBefore(11);
    for (std::uint32_t k = 0; k < 128 * kHeight; ++k)
        drawnBefore.draw15();

    BitLattice filled(kWidth, kHeight);
    int asked = 0;
    EXPECT_FALSE(filled.fillRandom(0.5f, bitGenerator, [&] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(bitGenerator == drawnBefore);
    int wrong = 0;
    for (std::uint32_t i = 0; i < kWidth; ++i)
        for (std::uint32_t j = 0; j < kHeight; ++j)
            wrong += filled.cell(i, j) != (i < 128 && bytes.cells[i][j] == 1);
    EXPECT_EQ(wrong, 0);
}

TEST(BitLattice, FilledAtRandomHoldsTheCellsOfTheByteFill)
{
    const std::uint32_t sides[][2] = {{1, 1}, {1, 70}, {70, 1}, {63, 5}, {64, 3}, {65, 4}, {129, 2}, {300, 257}};
    for (const auto& side : sides)
        for (const float probOne : {0.0f, 0.3f, 0.5f, 1.0f}) {
            expectBitFillIsTheByteFill<OriginalGenerator>(side[0], side[1], probOne);
            expectBitFillIsTheByteFill<Pcg64Generator>(side[0], side[1], probOne);
        }
}

// The whole text writeLatticeText writes to a file.
template <typename... Lattice>
std::string latticeText(const Lattice&... lattice)
{
    std::FILE* file = std::tmpfile();
    EXPECT_TRUE(writeLatticeText(file, lattice...));
    std::string text(std::size_t(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
}

TEST(BitLattice, WritesTheTextOfTheByteLatticeByteForByte)
{
    // Sides round a word's 64 bits, and lines so long that the text goes out
    // in several blocks of fewer than 64 lines.
    const std::uint32_t sides[][2] = {{1, 1}, {1, 70}, {70, 1}, {64, 3}, {65, 66}, {129, 2}, {9000, 130}};
    for (const auto& side : sides) {
        SCOPED_TRACE(std::to_string(side[0]) + " x " + std::to_string(side[1]));
        const OwnedLattice bytes(side[0], side[1]);
        Pcg64Generator generator(side[0] + side[1]);
        randomFill(bytes.cells, side[0], side[1], 0.5f, generator);
        BitLattice bits(side[0], side[1]);
        bits.load(bytes.cells);
        EXPECT_EQ(latticeText(bits), latticeText(side[0], side[1], bytes.cells));
    }
}

struct Case {
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t steps;
    float probBelief;
};

// Steps a lattice filled at random with the single step and, from the same
// start, with the engine in chunks of awkward lengths around its lookahead;
// after every chunk both hold the same cells and generator state. The
// cells past the last column stay 0 throughout.
template <typename Sites, typename Generator>
void expectSingleStepsResults(const Case& c, SiteChoice sites, Boundary boundary)
{
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", P " +
                 std::to_string(c.probBelief));
    const std::size_t cellCount = std::size_t(c.width) * c.height;
    const OwnedLattice single(c.width, c.height);
    const OwnedLattice seen(c.width, c.height);
    ASSERT_NE(single.cells, nullptr);
    Generator singleGenerator(c.width * 7919u + c.height);
    randomFill(single.cells, c.width, c.height, 0.5f, singleGenerator);
    BitLattice bits(c.width, c.height);
    bits.load(single.cells);
    const BitEngine engine(bits, c.probBelief, sites, boundary);
    Generator engineGenerator = singleGenerator;
    const std::uint64_t chunks[] = {0, 1, 15, 16, 17, 1000};
    std::uint64_t done = 0;
    for (std::size_t k = 0; done < c.steps; ++k) {
        const std::uint64_t chunk = k < std::size(chunks) ? std::min(chunks[k], c.steps - done) : c.steps - done;
        for (std::uint64_t step = 0; step < chunk; ++step)
            stepAtRandomSite<Sites>(single.cells, c.width, c.height, singleGenerator, c.probBelief, boundary);
        engine.run(chunk, engineGenerator);
        done += chunk;
        ASSERT_TRUE(engineGenerator == singleGenerator) << "step " << done;
        bits.store(seen.cells);
        ASSERT_EQ(std::memcmp(seen.cells[0], single.cells[0], cellCount), 0) << "step " << done;
    }
    EXPECT_TRUE(nothingOutsideTheCells(bits));
}

// The edge sizes: single cells, rows and columns, small squares, odd sides,
// sides below, at and past a word (63, 64, 65, 129: a block round the sides
// of a periodic lattice 129 wide takes three words), a side of 65536, and a
// lattice past the engine's far-memory bound and in large pages (over 2 MB of
// bits); each with certain persuasion and with the persuasion draw.
const Case kCases[] = {
    {1, 1, 200, 1.0f},        {1, 1, 200, 0.5f},        {1, 9, 3000, 1.0f},       {9, 1, 3000, 0.25f},
    {1, 130, 20000, 1.0f},    {130, 1, 20000, 0.75f},   {2, 2, 2000, 1.0f},       {2, 2, 2000, 0.5f},
    {3, 3, 5000, 1.0f},       {3, 3, 5000, 0.0f},       {5, 7, 10000, 1.0f},      {7, 5, 10000, 0.6f},
    {63, 63, 100000, 1.0f},   {64, 64, 100000, 0.5f},   {65, 65, 100000, 1.0f},   {63, 65, 100000, 0.3f},
    {129, 3, 100000, 1.0f},   {129, 129, 100000, 0.9f}, {3, 129, 100000, 1.0f},   {128, 20, 100000, 1.5f},
    {65536, 2, 300000, 1.0f}, {2, 65536, 300000, 0.5f}, {4096, 4096, 300000, 1.0f},
};

template <typename Sites, typename Generator>
void expectSingleStepsResultsForEveryCase(SiteChoice sites)
{
    for (const Boundary boundary : {Boundary::Open, Boundary::Periodic}) {
        SCOPED_TRACE(boundary == Boundary::Open ? "open edges" : "periodic edges");
        for (const Case& c : kCases)
            expectSingleStepsResults<Sites, Generator>(c, sites, boundary);
    }
}

TEST(BitEngine, GivesTheSingleStepsResultsWithTheOriginalGeneratorAndSites)
{
    expectSingleStepsResultsForEveryCase<OriginalSites, OriginalGenerator>(SiteChoice::Original);
}

TEST(BitEngine, GivesTheSingleStepsResultsWithTheOriginalGeneratorAndUniformSites)
{
    expectSingleStepsResultsForEveryCase<UniformSites, OriginalGenerator>(SiteChoice::Uniform);
}

TEST(BitEngine, GivesTheSingleStepsResultsWithPcg64AndTheOriginalSites)
{
    expectSingleStepsResultsForEveryCase<OriginalSites, Pcg64Generator>(SiteChoice::Original);
}

TEST(BitEngine, GivesTheSingleStepsResultsWithPcg64AndUniformSites)
{
    expectSingleStepsResultsForEveryCase<UniformSites, Pcg64Generator>(SiteChoice::Uniform);
}

}  // namespace

namespace {

struct RunCase {
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t steps;
    bool untilConsensus;
    Boundary boundary;
    float probBelief;
};

// A run of the batch runner on bits (every lattice taken as bits), and one on
// bits alone, against
// the model stepped one step at a time: the same cells, generator state,
// steps and ones at its end, a consensus found at the very step it comes.
template <typename Sites, typename Generator>
void expectRunOnBitsGivesTheSingleSteps(const RunCase& c, SiteChoice sites)
{
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (c.untilConsensus ? ", until consensus" : "") +
                 (c.boundary == Boundary::Open ? ", open" : ", periodic") + ", P " + std::to_string(c.probBelief));
    const std::size_t cellCount = std::size_t(c.width) * c.height;
    const OwnedLattice single(c.width, c.height);
    const OwnedLattice run(c.width, c.height);
    Generator singleGenerator(c.width + 31 * c.height);
    randomFill(single.cells, c.width, c.height, 0.5f, singleGenerator);
    std::memcpy(run.cells[0], single.cells[0], cellCount);
    Generator runGenerator = singleGenerator;
    Generator bitsGenerator = singleGenerator;
    BitLattice bits(c.width, c.height);
    bits.load(single.cells);

    const auto ones = [&] { return std::uint64_t(std::count(single.cells[0], single.cells[0] + cellCount, 1)); };
    std::uint64_t steps = 0;
    for (; steps < c.steps && !(c.untilConsensus && (ones() == 0 || ones() == cellCount)); ++steps)
        stepAtRandomSite<Sites>(single.cells, c.width, c.height, singleGenerator, c.probBelief, c.boundary);

    RunLimits limits;
    limits.steps = c.steps;
    limits.untilConsensus = c.untilConsensus;
    limits.sites = sites;
    limits.boundary = c.boundary;
    limits.bitsFromCells = 0;
    std::atomic<std::uint64_t> stepsDone{0};
    const RunOutcome outcome =
        runReplica(run.cells, c.width, c.height, runGenerator, c.probBelief, limits, SampleSteps(1), {}, stepsDone);
    EXPECT_EQ(outcome.steps, steps);
    EXPECT_EQ(outcome.ones, ones());
    EXPECT_TRUE(runGenerator == singleGenerator);
    EXPECT_EQ(std::memcmp(run.cells[0], single.cells[0], cellCount), 0);

    // The same run on the bits alone, with no byte lattice behind them.
    std::atomic<std::uint64_t> bitStepsDone{0};
    const RunOutcome onBits = runReplicaOnBits(bits, bitsGenerator, c.probBelief, limits, bitStepsDone);
    EXPECT_EQ(onBits.steps, steps);
    EXPECT_EQ(onBits.ones, ones());
    EXPECT_EQ(bitStepsDone.load(), stepsDone.load());
    EXPECT_TRUE(bitsGenerator == singleGenerator);
    bits.store(run.cells);
    EXPECT_EQ(std::memcmp(run.cells[0], single.cells[0], cellCount), 0);
}

// Runs of a fixed length over several chunks of the runner, and runs until
// a consensus that comes within the first chunk, after several, or never.
const RunCase kRunCases[] = {
    {70, 65, 150000, false, Boundary::Open, 1.0f},   {70, 65, 150000, false, Boundary::Periodic, 0.5f},
    {6, 6, 1000000, true, Boundary::Open, 1.0f},     {5, 7, 1000000, true, Boundary::Periodic, 0.7f},
    {1, 60, 1000000, true, Boundary::Open, 1.0f},    {50, 1, 1000000, true, Boundary::Periodic, 1.0f},
    {129, 129, 100000, true, Boundary::Open, 1.0f},
};

TEST(BitEngine, RunsOfTheBatchRunnerOnBitsGiveTheSingleStepsResults)
{
    for (const RunCase& c : kRunCases) {
        expectRunOnBitsGivesTheSingleSteps<OriginalSites, OriginalGenerator>(c, SiteChoice::Original);
        expectRunOnBitsGivesTheSingleSteps<UniformSites, Pcg64Generator>(c, SiteChoice::Uniform);
    }
}

}  // namespace

namespace {

// With the original generator and a belief below 1 the steps repeat every
// 2^30 steps; seed 1 on 40 x 40 at this belief comes back after the second
// period to the lattice of the first (as the sweep's cycle test finds on a
// byte lattice). A run on bits looks for the cycle in the same marks: both
// the copy of bits behind a byte lattice and the bits alone end as a cycle
// at that step, with the same cells.
TEST(BitEngine, ARunOnBitsBackAtItsLatticeOfAPeriodBeforeEndsAsACycle)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "billions of steps, too slow under the sanitizers: the plain build runs it";
#endif
    constexpr std::uint32_t kSide = 40;
    constexpr float kBelief = 0.00001f;
    const OwnedLattice cells(kSide, kSide);
    OriginalGenerator generator(1);
    randomFill(cells.cells, kSide, kSide, 0.5f, generator);
    BitLattice bits(kSide, kSide);
    bits.load(cells.cells);
    OriginalGenerator bitsGenerator = generator;

    RunLimits limits;
    limits.steps = 10'000'000'000;
    limits.untilConsensus = true;
    limits.bitsFromCells = 0;
    std::atomic<std::uint64_t> stepsDone{0};
    const RunOutcome behind =
        runReplica(cells.cells, kSide, kSide, generator, kBelief, limits, SampleSteps(1), {}, stepsDone);
    const std::uint64_t period = std::uint64_t(1) << 30;
    EXPECT_TRUE(behind.cycled);
    EXPECT_EQ(behind.steps, 2 * period);

    std::atomic<std::uint64_t> bitStepsDone{0};
    const RunOutcome alone = runReplicaOnBits(bits, bitsGenerator, kBelief, limits, bitStepsDone);
    EXPECT_TRUE(alone.cycled);
    EXPECT_EQ(alone.steps, behind.steps);
    EXPECT_EQ(alone.ones, behind.ones);
    EXPECT_TRUE(bitsGenerator == generator);
    const OwnedLattice fromBits(kSide, kSide);
    bits.store(fromBits.cells);
    EXPECT_EQ(std::memcmp(fromBits.cells[0], cells.cells[0], std::size_t(kSide) * kSide), 0);
}

}  // namespace
