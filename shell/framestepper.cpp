#include "shell/framestepper.h"

#include <algorithm>
#include <cstring>

#include "model/originalgenerator.h"

namespace {

// About a second of the fastest engine on one core: a slice never runs for
// long, even where the clock cannot time it.
constexpr std::uint64_t kMostSliceSteps = std::uint64_t{1} << 28;

}  // namespace

std::uint64_t FrameStepper::takeSlice(std::uint64_t left, Lattice cells, std::uint32_t width, std::uint32_t height,
                                      float probBelief, Boundary boundary, std::uint32_t& generatorState,
                                      double (*now)(), LatticeObservables* observed)
{
    // Compared bit for bit, so that a probability that is not a number is one too.
    if (!engine_ || engineBlock_ != cells[0] || engineWidth_ != width || engineHeight_ != height ||
        std::memcmp(&engineProbBelief_, &probBelief, sizeof probBelief) != 0 || engineBoundary_ != boundary) {
        engine_ = std::make_unique<StepEngine>(cells, width, height, probBelief, SiteChoice::Original, boundary);
        engineBlock_ = cells[0];
        engineWidth_ = width;
        engineHeight_ = height;
        engineProbBelief_ = probBelief;
        engineBoundary_ = boundary;
    }
    const std::uint64_t steps = std::min(left, sliceSteps_);
    const double start = now();
    if (observed) {
        OriginalGenerator generator(generatorState);
        engine_->run(steps, generator, *observed);
        generatorState = generator.state;
    } else {
        engine_->run(steps, generatorState);
    }
    const double seconds = now() - start;
    // Only a whole slice tells how long one takes.
    if (steps == sliceSteps_ && seconds < kSliceSeconds / 2)
        sliceSteps_ = std::min(sliceSteps_ * 2, kMostSliceSteps);
    else if (seconds > kSliceSeconds * 2)
        sliceSteps_ = std::max<std::uint64_t>(sliceSteps_ / 2, 1);
    return steps;
}

void FrameStepper::restartRate(double nowSeconds)
{
    rateStart_ = nowSeconds;
    rateSteps_ = 0;
}

bool FrameStepper::countForRate(std::uint64_t steps, double nowSeconds, double& rate)
{
    rateSteps_ += steps;
    const double seconds = nowSeconds - rateStart_;
    if (!(seconds >= 1.0))
        return false;
    rate = static_cast<double>(rateSteps_) / seconds;
    restartRate(nowSeconds);
    return true;
}
