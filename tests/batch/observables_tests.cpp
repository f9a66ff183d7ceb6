#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/engine.h"
#include "model/observables.h"
#include "model/ownedlattice.h"
#include "model/pcg64generator.h"
#include "model/sitechoice.h"

namespace {

// The observables counted from their definitions, on the lattice alone and
// on which cells ever changed.
struct Recount {
    std::uint64_t ones = 0;
    std::uint64_t activeBonds = 0;
    std::uint64_t clusters = 0;
    std::uint64_t largest = 0;
    std::uint64_t unchanged = 0;
    std::uint64_t flipped = 0;
};

// The neighbour k steps along a side of n from m, or none (-1) beyond an
// open edge. A side of 2 wraps onto the same neighbour, which the bonds then
// count once; a side of 1 onto the cell itself, which is no bond.
std::int64_t along(std::int64_t m, int k, std::int64_t n, Boundary boundary)
{
    const std::int64_t next = m + k;
    if (next >= 0 && next < n)
        return next;
    if (boundary == Boundary::Open || n < 3)
        return -1;
    return (next + n) % n;
}

Recount recount(Lattice cells, std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& start,
                const std::vector<bool>& changed, Boundary boundary = Boundary::Open)
{
    Recount counted;
    const auto at = [&](std::int64_t i, std::int64_t j) { return cells[i][j]; };
    std::vector<bool> seen(std::size_t(width) * height);
    for (std::uint32_t i = 0; i < width; ++i)
        for (std::uint32_t j = 0; j < height; ++j) {
            const std::size_t k = std::size_t(i) * height + j;
            counted.ones += at(i, j);
            const std::int64_t right = along(i, 1, width, boundary);
            const std::int64_t up = along(j, 1, height, boundary);
            counted.activeBonds += (right >= 0 && at(i, j) != at(right, j)) + (up >= 0 && at(i, j) != at(i, up));
            counted.unchanged += !changed[k];
            counted.flipped += at(i, j) != start[k];
            if (seen[k])
                continue;
            // A flood fill with its own stack.
            std::uint64_t size = 0;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> stack{{i, j}};
            seen[k] = true;
            while (!stack.empty()) {
                const auto [ci, cj] = stack.back();
                stack.pop_back();
                ++size;
                const std::pair<std::int64_t, std::int64_t> neighbours[] = {
                    {along(ci, -1, width, boundary), cj},
                    {along(ci, 1, width, boundary), cj},
                    {ci, along(cj, -1, height, boundary)},
                    {ci, along(cj, 1, height, boundary)}};
                for (const auto& [ni, nj] : neighbours) {
                    if (ni < 0 || nj < 0)
                        continue;
                    const std::size_t nk = std::size_t(ni) * height + std::size_t(nj);
                    if (!seen[nk] && at(std::uint32_t(ni), std::uint32_t(nj)) == at(ci, cj)) {
                        seen[nk] = true;
                        stack.push_back({std::uint32_t(ni), std::uint32_t(nj)});
                    }
                }
            }
            ++counted.clusters;
            counted.largest = std::max(counted.largest, size);
        }
    return counted;
}

void expectObservablesEqual(const LatticeObservables& observed, const Recount& counted)
{
    const ObservedCounts& counts = observed.counts();
    EXPECT_EQ(counts.ones, counted.ones);
    EXPECT_EQ(counts.activeBonds, counted.activeBonds);
    const ClusterCount clusters = observed.clusters();
    EXPECT_EQ(clusters.clusters, counted.clusters);
    EXPECT_EQ(clusters.largest, counted.largest);
    EXPECT_EQ(counts.unchanged, counted.unchanged);
    EXPECT_EQ(counts.flipped, counted.flipped);
}

// A plain step, noting which cells ever changed: a cell's first change
// leaves it unlike its start, and a step writes within two columns and rows
// of its site, taken round the sides (which on open edges only looks at a
// few cells more).
template <typename Sites, typename Generator>
void plainStep(const OwnedLattice& lattice, Generator& generator, float probBelief, Boundary boundary,
               const std::vector<std::uint8_t>& start, std::vector<bool>& changed)
{
    const std::uint32_t width = lattice.width;
    const std::uint32_t height = lattice.height;
    const StepSite site = drawStepSite<Sites>(width, height, generator, probBelief);
    if (site.persuades)
        persuadeAt(lattice.cells, width, height, site.i, site.j, site.vertical, boundary);
    for (std::uint32_t di = 0; di < 5; ++di)
        for (std::uint32_t dj = 0; dj < 5; ++dj) {
            const std::uint32_t i = (site.i + 2 * width + di - 2) % width;
            const std::uint32_t j = (site.j + 2 * height + dj - 2) % height;
            if (lattice.cells[i][j] != start[std::size_t(i) * height + j])
                changed[std::size_t(i) * height + j] = true;
        }
}

const char* edgesName(Boundary boundary) { return boundary == Boundary::Open ? "open edges" : "periodic edges"; }

struct Case {
    std::uint32_t width;
    std::uint32_t height;
    float probBelief;
    std::uint64_t steps;
};

// The engine keeps the observables of its lattice while it steps it in
// chunks of awkward lengths, on open and on periodic edges; the plain steps,
// one at a time beside it, tell which cells ever changed. After every chunk
// the lattice and generator are those of the plain steps and every
// observable is its recount.
template <typename Sites, typename Generator>
void expectObservablesEqualTheirRecount(SiteChoice sites)
{
    const Case cases[] = {
        {1, 1, 1.0f, 50},    {1, 9, 1.0f, 2000},   {9, 1, 1.0f, 2000},  {2, 2, 1.0f, 500},
        {3, 5, 1.0f, 3000},  {7, 7, 1.0f, 5000},   {13, 6, 1.0f, 5000}, {40, 33, 1.0f, 8000},
        {1, 1, 0.5f, 50},    {1, 9, 0.5f, 2000},   {9, 1, 0.7f, 2000},  {2, 2, 0.3f, 500},
        {7, 7, 0.6f, 5000},  {40, 33, 0.5f, 8000}, {1, 200, 1.0f, 3000}, {200, 1, 0.5f, 3000},
        // Sides of 2, 3 and 4, where a block wrapping round a torus covers a
        // column or row twice or meets itself.
        {2, 9, 1.0f, 2000},  {3, 3, 1.0f, 1000},   {4, 11, 1.0f, 3000}, {11, 4, 0.6f, 3000},
    };
    // Chunks short beside the lattice follow every change, long ones mark
    // the cells written and count at the end: the lengths take both ways on
    // every lattice of more than a few cells.
    const std::uint64_t chunks[] = {1, 1, 2, 3, 15, 16, 17, 1, 40, 100, 1000};
    for (const Case& c : cases)
        for (const Boundary boundary : {Boundary::Open, Boundary::Periodic}) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", P " + std::to_string(c.probBelief) +
                         ", " + edgesName(boundary));
            const std::size_t cellCount = std::size_t(c.width) * c.height;
            for (const float p1 : {0.5f, 0.8f}) {
                const OwnedLattice plainLattice(c.width, c.height);
                const OwnedLattice fastLattice(c.width, c.height);
                Generator plainGenerator(c.width * 31u + c.height * 7u + static_cast<std::uint32_t>(p1 * 10));
                randomFill(plainLattice.cells, c.width, c.height, p1, plainGenerator);
                std::memcpy(fastLattice.cells[0], plainLattice.cells[0], cellCount);
                Generator fastGenerator = plainGenerator;
                const std::vector<std::uint8_t> start(plainLattice.cells[0], plainLattice.cells[0] + cellCount);
                std::vector<bool> changed(cellCount);
                const StepEngine engine(fastLattice.cells, c.width, c.height, c.probBelief, sites, boundary);
                LatticeObservables observed(fastLattice.cells, c.width, c.height, boundary);
                expectObservablesEqual(observed, recount(plainLattice.cells, c.width, c.height, start, changed, boundary));
                for (std::uint64_t done = 0, k = 0; done < c.steps; ++k) {
                    const std::uint64_t chunk = std::min(chunks[k % std::size(chunks)], c.steps - done);
                    for (std::uint64_t step = 0; step < chunk; ++step)
                        plainStep<Sites>(plainLattice, plainGenerator, c.probBelief, boundary, start, changed);
                    engine.run(chunk, fastGenerator, observed);
                    done += chunk;
                    ASSERT_TRUE(fastGenerator == plainGenerator) << "step " << done;
                    ASSERT_EQ(std::memcmp(fastLattice.cells[0], plainLattice.cells[0], cellCount), 0) << "step " << done;
                    SCOPED_TRACE("step " + std::to_string(done));
                    expectObservablesEqual(observed,
                                           recount(plainLattice.cells, c.width, c.height, start, changed, boundary));
                    if (testing::Test::HasFailure())
                        return;
                }
            }
        }
}

TEST(LatticeObservables, EqualTheirRecountAfterEveryChunkOfStepsForEveryGeneratorAndSiteChoice)
{
    {
        SCOPED_TRACE("original generator, original sites");
        expectObservablesEqualTheirRecount<OriginalSites, OriginalGenerator>(SiteChoice::Original);
    }
    {
        SCOPED_TRACE("original generator, uniform sites");
        expectObservablesEqualTheirRecount<UniformSites, OriginalGenerator>(SiteChoice::Uniform);
    }
    {
        SCOPED_TRACE("pcg64, original sites");
        expectObservablesEqualTheirRecount<OriginalSites, Pcg64Generator>(SiteChoice::Original);
    }
    {
        SCOPED_TRACE("pcg64, uniform sites");
        expectObservablesEqualTheirRecount<UniformSites, Pcg64Generator>(SiteChoice::Uniform);
    }
}

// Beyond the engine's far-memory bound the loop prefetches differently.
TEST(LatticeObservables, EqualTheirRecountOnALatticeBeyondTheFarMemoryBound)
{
    for (const Boundary boundary : {Boundary::Open, Boundary::Periodic}) {
        SCOPED_TRACE(edgesName(boundary));
        const std::uint32_t width = 1100;
        const std::uint32_t height = 1000;
        const std::size_t cellCount = std::size_t(width) * height;
        const OwnedLattice lattice(width, height);
        Pcg64Generator generator(3);
        randomFill(lattice.cells, width, height, 0.5f, generator);
        const std::vector<std::uint8_t> start(lattice.cells[0], lattice.cells[0] + cellCount);
        LatticeObservables observed(lattice.cells, width, height, boundary);
        // The same steps taken plainly.
        const OwnedLattice plain(width, height);
        std::memcpy(plain.cells[0], start.data(), cellCount);
        Pcg64Generator plainGenerator = generator;
        std::vector<bool> changed(cellCount);
        const StepEngine engine(lattice.cells, width, height, 0.5f, SiteChoice::Uniform, boundary);
        // A run short beside the lattice, then a long one.
        for (const int steps : {1000, 300000}) {
            for (int step = 0; step < steps; ++step)
                plainStep<UniformSites>(plain, plainGenerator, 0.5f, boundary, start, changed);
            engine.run(steps, generator, observed);
            ASSERT_TRUE(generator == plainGenerator);
            ASSERT_EQ(std::memcmp(lattice.cells[0], plain.cells[0], cellCount), 0);
            expectObservablesEqual(observed, recount(lattice.cells, width, height, start, changed, boundary));
        }
    }
}

// Hand-worked lattices (rows listed from row 0 up, a character a cell):
// the bonds, the active ones and the clusters on open edges and on a torus,
// whose bonds join the last column to the first and the top row to row 0
// only where a side has 3 cells or more.
TEST(LatticeObservables, WrapRoundATorusAsWorkedByHand)
{
    struct Worked {
        std::vector<std::string> rows;
        Boundary boundary;
        std::uint64_t bonds;
        std::uint64_t activeBonds;
        std::uint64_t clusters;
        std::uint64_t largest;
    };
    const Worked cases[] = {
        {{"0"}, Boundary::Open, 0, 0, 1, 1},
        {{"0"}, Boundary::Periodic, 0, 0, 1, 1},
        // A side of 2: one bond across it per row, as with open edges.
        {{"01", "10"}, Boundary::Open, 4, 4, 4, 1},
        {{"01", "10"}, Boundary::Periodic, 4, 4, 4, 1},
        // One row of 5: the wrapping bond joins the two ends.
        {{"10001"}, Boundary::Open, 4, 2, 3, 3},
        {{"10001"}, Boundary::Periodic, 5, 2, 2, 3},
        // One column of 5, the same upright.
        {{"1", "0", "0", "0", "1"}, Boundary::Periodic, 5, 2, 2, 3},
        // 2 x 3: no bond wraps across the 2 columns, one per column across the 3 rows.
        {{"10", "00", "10"}, Boundary::Open, 7, 4, 3, 4},
        {{"10", "00", "10"}, Boundary::Periodic, 9, 4, 2, 4},
        // 4 x 3, a stripe touching both sides: one cluster on a torus.
        {{"1001", "1001", "1001"}, Boundary::Open, 17, 6, 3, 6},
        {{"1001", "1001", "1001"}, Boundary::Periodic, 24, 6, 2, 6},
        // 4 x 3, a stripe along the middle row: the rows of zeros meet across the top.
        {{"0000", "1111", "0000"}, Boundary::Open, 17, 8, 3, 4},
        {{"0000", "1111", "0000"}, Boundary::Periodic, 24, 8, 2, 8},
        // 4 x 4, the corners: one cluster across both wraps.
        {{"1001", "0000", "0000", "1001"}, Boundary::Open, 24, 8, 5, 12},
        {{"1001", "0000", "0000", "1001"}, Boundary::Periodic, 32, 8, 2, 12},
    };
    for (const Worked& c : cases) {
        const auto height = std::uint32_t(c.rows.size());
        const auto width = std::uint32_t(c.rows[0].size());
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " " + c.rows[0] + ", " +
                     edgesName(c.boundary));
        const OwnedLattice lattice(width, height);
        for (std::uint32_t j = 0; j < height; ++j)
            for (std::uint32_t i = 0; i < width; ++i)
                lattice.cells[i][j] = c.rows[j][i] == '1';
        EXPECT_EQ(latticeBondCount(width, height, c.boundary), c.bonds);
        const LatticeObservables observed(lattice.cells, width, height, c.boundary);
        EXPECT_EQ(observed.bondCount(), c.bonds);
        EXPECT_EQ(observed.counts().activeBonds, c.activeBonds);
        EXPECT_EQ(observed.clusters().clusters, c.clusters);
        EXPECT_EQ(observed.clusters().largest, c.largest);
        const ClusterCount counted = countClusters(lattice.cells, width, height, c.boundary);
        EXPECT_EQ(counted.clusters, c.clusters);
        EXPECT_EQ(counted.largest, c.largest);
    }
}

TEST(CountClusters, CountsLargeWindingClustersWithoutRecursion)
{
    // Two interleaved combs, each one cluster winding over the whole
    // lattice: columns alternate, joined at the bottom row for ones and at
    // the top row for zeros.
    const std::uint32_t side = 4001;
    const OwnedLattice lattice(side, side);
    for (std::uint32_t i = 0; i < side; ++i)
        for (std::uint32_t j = 0; j < side; ++j)
            lattice.cells[i][j] = j == 0 ? 1 : j == side - 1 ? 0 : i % 2;
    const ClusterCount counted = countClusters(lattice.cells, side, side);
    EXPECT_EQ(counted.clusters, 2u);
    // The zeros: the top row and the 2001 even columns below it.
    EXPECT_EQ(counted.largest, side + 2001u * (side - 2));
}

}  // namespace
