// The bit engine on a lattice past 2^31 cells, beyond what the tests run by
// default take in memory (2.4 GB) and time: labelled "large".
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/bitengine.h"
#include "model/pcg64generator.h"
#include "model/sitechoice.h"

namespace {

TEST(BitEngineLarge, PastTwoToThe31CellsGivesTheSingleStepsResults)
{
    // A side of 65536 and 2^31 + 2^16 cells.
    const std::uint32_t width = 65536;
    const std::uint32_t height = 32769;
    // The single steps' lattice, a byte a cell, its columns one after another.
    std::vector<std::uint8_t> bytes(std::size_t(width) * height);
    std::vector<std::uint8_t*> columnStarts(width);
    for (std::uint32_t i = 0; i < width; ++i)
        columnStarts[i] = bytes.data() + std::size_t(i) * height;
    const Lattice single = columnStarts.data();
    OriginalGenerator fill(3);
    randomFill(single, width, height, 0.5f, fill);
    BitLattice bits(width, height);
    bits.load(single);
    BitLattice expected(width, height);

    // Open edges with the original generator and sites, then periodic ones
    // with pcg64 and uniform sites, from where the first left the lattice.
    const auto expectSameSteps = [&](auto singleGenerator, auto sites, SiteChoice choice, Boundary boundary) {
        using Sites = decltype(sites);
        auto engineGenerator = singleGenerator;
        const std::uint64_t steps = 3000000;
        for (std::uint64_t k = 0; k < steps; ++k)
            stepAtRandomSite<Sites>(single, width, height, singleGenerator, kAlwaysPersuades, boundary);
        const BitEngine engine(bits, kAlwaysPersuades, choice, boundary);
        engine.run(steps / 3, engineGenerator);
        engine.run(steps - steps / 3, engineGenerator);
        EXPECT_TRUE(engineGenerator == singleGenerator);
        expected.load(single);
        EXPECT_EQ(std::memcmp(bits.words(), expected.words(), bits.wordCount() * sizeof(std::uint64_t)), 0);
    };
    expectSameSteps(OriginalGenerator(fill.state), OriginalSites(), SiteChoice::Original, Boundary::Open);
    expectSameSteps(Pcg64Generator(5), UniformSites(), SiteChoice::Uniform, Boundary::Periodic);
}

}  // namespace
