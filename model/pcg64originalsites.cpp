// The stepping engine's loops on pcg64 with the original site choice, in a
// file of their own: with their draws inlined beside the loops for uniform
// sites, the compiler inlines less into those.
#include "model/pcg64draws.h"

template void StepEngine::runSites<StepEngine::Observing::EveryChange, OriginalSites>(
    std::uint64_t steps, Pcg64Generator& generator, LatticeObservables* observed) const;
template void StepEngine::runSites<StepEngine::Observing::AtTheEnd, OriginalSites>(
    std::uint64_t steps, Pcg64Generator& generator, LatticeObservables* observed) const;
