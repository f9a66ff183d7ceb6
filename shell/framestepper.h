#pragma once
// The steps of a frame, taken through the stepping engine in slices short
// enough for the main loop to poll its messages between them, and the rate at
// which they are taken.
#include <cstdint>
#include <memory>

#include "model/engine.h"
#include "model/lattice.h"

class FrameStepper {
public:
    // Takes the next slice of at most `left` steps on the lattice, with the
    // probability of persuasion `probBelief` and the edges `boundary`, with
    // exactly the result of as many single steps, and returns how many it
    // took. `now` is the time in seconds on any steady clock; it sizes the
    // slices: they start at one step and double while a whole slice takes
    // under half of kSliceSeconds, and halve when one takes over twice as
    // long. With `observed` (of the same lattice), the steps keep its
    // observables exact.
    std::uint64_t takeSlice(std::uint64_t left, Lattice cells, std::uint32_t width, std::uint32_t height,
                            float probBelief, Boundary boundary, std::uint32_t& generatorState,
                            double (*now)(), LatticeObservables* observed = nullptr);

    // Starts counting the rate afresh at `nowSeconds`.
    void restartRate(double nowSeconds);
    // Counts steps taken by `nowSeconds`; once a second or more has passed
    // since the count started, gives the steps per second over that time in
    // `rate`, starts again and returns true.
    bool countForRate(std::uint64_t steps, double nowSeconds, double& rate);

    static constexpr double kSliceSeconds = 0.01;

private:
    // The engine of the lattice, probability and edges it was built for, the lattice
    // known by its block of cells, into which the engine points, and its size;
    // built again for others.
    std::unique_ptr<StepEngine> engine_;
    const std::uint8_t* engineBlock_ = nullptr;
    std::uint32_t engineWidth_ = 0;
    std::uint32_t engineHeight_ = 0;
    float engineProbBelief_ = 0;
    Boundary engineBoundary_ = Boundary::Open;

    std::uint64_t sliceSteps_ = 1;
    double rateStart_ = 0;
    std::uint64_t rateSteps_ = 0;
};
