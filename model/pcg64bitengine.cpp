// The bit lattice's stepping engine on pcg64, kept out of the model library
// that the Windows program links.
#include "model/pcg64draws.h"
// After the draws on pcg64, which the loop takes.
#include "model/bitengineloop.h"

VELLOMAR_BIT_ENGINE_RUN void BitEngine::run(std::uint64_t steps, Pcg64Generator& generator) const
{
    runAny(steps, generator);
}
