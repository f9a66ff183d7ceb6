#pragma once
#include <cstdint>
#include <string>

#include "model/persuasion.h"

// What one invocation of vellomar-batch asks for.
struct BatchOptions {
    // The start: the ".spn" file `input`, read into a 20 x 20 lattice as the
    // open command reads it; or, when `input` is empty, a width x height
    // lattice filled at random with probability probOne of 1.
    std::string input;
    std::uint32_t width = 20;
    std::uint32_t height = 20;
    float probOne = 0.5f;
    // The probability that an agreeing pair persuades (persuasionStep).
    float probBelief = kAlwaysPersuades;
    // The generator's start state; replica k starts from seed + k.
    std::uint32_t seed = 1;
    // The number of steps; with untilConsensus the most steps a run takes.
    std::uint64_t steps = 0;
    bool untilConsensus = false;
    // Files of the final lattice and of the share of ones every `every`
    // steps; empty when not asked for.
    std::string output;
    std::string csv;
    std::uint64_t every = 1;
    std::uint32_t replicas = 1;
    // Worker threads; 0 for one per core.
    unsigned threads = 0;
};

enum class ParseStatus { Run, Help, Error };

struct ParsedOptions {
    ParseStatus status = ParseStatus::Error;
    BatchOptions options;
    // The help text, or a one-line error.
    std::string text;
};

ParsedOptions parseBatchOptions(int argc, const char* const argv[]);
