// The stepping engine's observing loop for long runs on pcg64, in a file of
// its own: beside the other loops it would change how the compiler inlines
// them.
#include "model/pcg64draws.h"

// Instantiated in pcg64originalsites.cpp.
extern template void StepEngine::runSites<StepEngine::Observing::AtTheEnd, OriginalSites>(
    std::uint64_t steps, Pcg64Generator& generator, LatticeObservables* observed) const;

template void StepEngine::runMarking(std::uint64_t steps, Pcg64Generator& generator,
                                     LatticeObservables& observed) const;
