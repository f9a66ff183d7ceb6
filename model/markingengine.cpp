// The stepping engine's observing loop for long runs on the original
// generator, in a file of its own: beside the other loops it would change
// how the compiler inlines them.
#include "model/engineloop.h"

template void StepEngine::runMarking(std::uint64_t steps, OriginalGenerator& generator,
                                     LatticeObservables& observed) const;
