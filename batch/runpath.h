#pragma once
#include <cstdint>
#include <functional>
#include <new>

#include "batch/batchoptions.h"
#include "batch/farmvalues.h"
#include "model/originalgenerator.h"
#include "model/pcg64generator.h"

// The one path of a run, for single runs, replicas and sweeps alike: the
// generator the options chose, made from the run's seed; memory that runs
// out as a run not run; results taken in run order up to the first one lost.

// Calls run(generator) with a generator of the chosen kind made from seed.
// False when memory ran out on the way: the run counts as not run.
template <class Run>
bool runWithGenerator(GeneratorChoice choice, std::uint32_t seed, const Run& run)
{
    try {
        if (choice == GeneratorChoice::Pcg64) {
            Pcg64Generator generator(seed);
            run(generator);
        } else {
            OriginalGenerator generator(seed);
            run(generator);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Farms runs 0 .. count - 1 (farmvalues.h) and hands their results to `take`
// on the leader in run order, up to the first run that did not finish or
// whose result `take` could not keep (it returns false): none after it, so
// what was taken is whole. Returns how many results were taken.
template <class Result>
std::uint64_t farmInOrder(std::uint64_t count, unsigned threads, const std::function<Result(std::uint64_t)>& work,
                          const std::function<bool(const Result&)>& finished,
                          const std::function<bool(std::uint64_t, const Result&)>& take)
{
    std::uint64_t taken = 0;
    bool lost = false;
    const std::function<void(std::uint64_t, const Result&)> sink = [&](std::uint64_t k, const Result& result) {
        lost = lost || !finished(result) || !take(k, result);
        if (!lost)
            ++taken;
    };
    farmValues(count, threads, work, sink);
    return taken;
}
