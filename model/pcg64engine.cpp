// The stepping engine on pcg64, kept out of the model library that the
// Windows program links.
#include "model/pcg64draws.h"

// Instantiated in pcg64markingengine.cpp and pcg64originalsites.cpp.
extern template void StepEngine::runMarking(std::uint64_t steps, Pcg64Generator& generator,
                                            LatticeObservables& observed) const;
extern template void StepEngine::runSites<StepEngine::Observing::EveryChange, OriginalSites>(
    std::uint64_t steps, Pcg64Generator& generator, LatticeObservables* observed) const;

template void StepEngine::run(std::uint64_t steps, Pcg64Generator& generator) const;
template void StepEngine::run(std::uint64_t steps, Pcg64Generator& generator, LatticeObservables& observed) const;
