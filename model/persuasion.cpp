/*
 * Applies the persuasion rule to a cell and its next neighbour along a chosen axis. If the two
 * cells hold the same value, the 3 x 3 blocks around both take that value. persuasionStep draws
 * the axis and the outcome from the 15-bit generator and then calls persuadeAt. persuadeAt chooses
 * the neighbour at the lattice's edge, and its block setting either clips at the edges or wraps
 * around them, depending on the boundary.
 */
#include "model/persuasion.h"

#include "model/originalgenerator.h"

namespace {

// Sets the cells of the 3 x 3 block around (ci, cj) that lie inside the lattice.
void imposeOnBlock(Lattice cells, std::uint32_t width, std::uint32_t height, std::uint32_t ci,
                   std::uint32_t cj, std::uint8_t value)
{
    // Clipping at the edges leaves a corner cell with a 2 x 2 block.
    const std::uint32_t iFirst = ci > 0 ? ci - 1 : 0;
    const std::uint32_t iLast = ci + 1 < width ? ci + 1 : width - 1;
    const std::uint32_t jFirst = cj > 0 ? cj - 1 : 0;
    const std::uint32_t jLast = cj + 1 < height ? cj + 1 : height - 1;
    for (std::uint32_t i = iFirst; i <= iLast; ++i)
        for (std::uint32_t j = jFirst; j <= jLast; ++j)
            cells[i][j] = value;
}

// Sets the cells of the 3 x 3 block around (ci, cj), its coordinates taken
// modulo the sides: on a side of 1 or 2 the block covers cells twice.
void imposeOnWrappedBlock(Lattice cells, std::uint32_t width, std::uint32_t height, std::uint32_t ci,
                          std::uint32_t cj, std::uint8_t value)
{
    // Adding width - 1 before the modulo avoids unsigned wrap at 0: with width 5 and ci 0, the
    // columns are 4, 0, 1.
    for (std::uint32_t di = 0; di < 3; ++di)
        for (std::uint32_t dj = 0; dj < 3; ++dj)
            cells[(ci + width - 1 + di) % width][(cj + height - 1 + dj) % height] = value;
}

}  // namespace

void persuasionStep(Lattice cells, std::uint32_t width, std::uint32_t height, std::uint32_t i,
                    std::uint32_t j, std::uint32_t& generatorState, float probBelief)
{
    OriginalGenerator generator(generatorState);
    // The coin is drawn before the persuasion draw; swapping them would change which draw decides
    // what.
    const bool vertical = generator.coin();
    const bool persuades = drawPersuades(generator, probBelief);
    // The state is written back even when the pair does not persuade, so both draws are always
    // consumed.
    generatorState = generator.state;
    if (persuades)
        persuadeAt(cells, width, height, i, j, vertical);
}

void persuadeAt(Lattice cells, std::uint32_t width, std::uint32_t height, std::uint32_t i, std::uint32_t j,
                bool vertical, Boundary boundary)
{
    const bool periodic = boundary == Boundary::Periodic;
    std::uint32_t pi = i;
    std::uint32_t pj = j;
    if (vertical) {
        // A side of 1 has no second cell along it, so nothing changes.
        if (height == 1)
            return;
        // With height 4 and j 3, the neighbour is row 0 when periodic and row 2 otherwise.
        pj = j != height - 1 ? j + 1 : periodic ? 0 : j - 1;
    } else {
        if (width == 1)
            return;
        pi = i != width - 1 ? i + 1 : periodic ? 0 : i - 1;
    }
    const std::uint8_t value = cells[i][j];
    if (value != cells[pi][pj])
        return;
    const auto impose = periodic ? imposeOnWrappedBlock : imposeOnBlock;
    // Where the two blocks overlap, cells are written twice with the same value.
    impose(cells, width, height, i, j, value);
    impose(cells, width, height, pi, pj, value);
}
