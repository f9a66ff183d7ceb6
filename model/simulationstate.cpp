#include "model/simulationstate.h"

#include "model/random.h"

SimulationState state;
std::uint32_t randomState = 1;

bool resizeLattice(std::int64_t newWidth, std::int64_t newHeight)
{
    if (newWidth == state.width && newHeight == state.height)
        return true;
    // The new lattice is made before the old one goes, so a refusal keeps both
    // the lattice and its size.
    Lattice replacement = createLattice(newWidth, newHeight, 0);
    if (!replacement)
        return false;
    destroyLattice(state.cells);
    state.width = static_cast<std::uint32_t>(newWidth);
    state.height = static_cast<std::uint32_t>(newHeight);
    state.cells = replacement;
    return true;
}

void randomFill()
{
    fillRandom(state.cells, state.width, state.height, state.probOne, randomState);
}
