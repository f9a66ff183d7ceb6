#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/latticecheck.h"
#include "batch/latticepng.h"
#include "batch/sweepvalues.h"

#include "model/persuasion.h"
#include "model/sitechoice.h"

// The generator of a run's draws: the desktop program's, or pcg64 (the
// default: the original generator's consecutive seeds give correlated runs).
enum class GeneratorChoice { Original, Pcg64 };

// The names of the choices, as the options and the result files write them.
const char* generatorName(GeneratorChoice generator);
const char* sitesName(SiteChoice sites);
const char* boundaryName(Boundary boundary);

// One option of a command line, as typed.
struct GivenOption {
    std::string name;
    std::vector<std::string> values;
    bool operator==(const GivenOption& other) const { return name == other.name && values == other.values; }
};

struct BatchOptions;
// The first option given that needs the lattice at one byte a cell, which
// a lattice of more than kMaxLatticeCells does not have; empty when none is.
std::string optionNeedingBytes(const BatchOptions& options);

// What one invocation of vellomar-batch asks for.
struct BatchOptions {
    // The start: the ".spn" file `input`, checked strictly and read at the
    // size its header gives (as bits alone past kMaxLatticeCells cells); or,
    // when `input` is empty, a width x height
    // lattice filled at random with probability probOne of 1.
    std::string input;
    std::uint32_t width = 20;
    std::uint32_t height = 20;
    float probOne = 0.5f;
    // The probability that an agreeing pair persuades (persuasionStep).
    float probBelief = kAlwaysPersuades;
    // The seed of replica k is seed + k: the original generator's start
    // state, or what pcg64 is seeded from (Pcg64Generator).
    std::uint32_t seed = 1;
    GeneratorChoice generator = GeneratorChoice::Pcg64;
    SiteChoice sites = SiteChoice::Original;
    Boundary boundary = Boundary::Open;
    // The number of steps; with untilConsensus the most steps a run takes.
    std::uint64_t steps = 0;
    bool untilConsensus = false;
    // Files of the final lattice and of the observables every `every`
    // steps; empty when not asked for.
    std::string output;
    std::string csv;
    std::uint64_t every = 1;
    // A picture of the share of ones and of active bonds against time per
    // site, drawn from the CSV file; on a logarithmic time axis with plotLogTime.
    std::string plot;
    bool plotLogTime = false;
    // Pictures of the final lattice, and of the lattice every pngEvery steps
    // into pngFolder; at pngScale.
    std::string png;
    std::uint64_t pngEvery = 0;
    std::string pngFolder;
    PngScale pngScale;
    std::uint32_t replicas = 1;
    // Worker threads; 0 for one per core.
    unsigned threads = 0;
    // The file that keeps a single run's state every checkpointEvery steps
    // (never when 0) and when it is interrupted; and the options as given,
    // which it keeps to make the run again (checkpoint.h).
    std::string checkpoint;
    std::uint64_t checkpointEvery = 0;
    std::vector<GivenOption> given;
};

// What `vellomar-batch sweep` asks for: every size with every P(S = 1), each
// point run from the seeds seed, ..., seed + replicas - 1 until consensus or
// maxSteps steps, into the folder.
struct SweepOptions {
    std::vector<LatticeSize> sizes;
    std::vector<ProbabilityValue> probabilities;
    // The probability of persuasion, and its text as typed for the belief column.
    ProbabilityValue belief{"1", 1.0};
    GeneratorChoice generator = GeneratorChoice::Pcg64;
    // Every point is run with each of these site choices in turn.
    std::vector<SiteChoice> sites{SiteChoice::Original};
    // ... and with each of these edges in turn.
    std::vector<Boundary> boundaries{Boundary::Open};
    std::uint32_t replicas = 100;
    std::uint32_t seed = 1;
    std::uint64_t maxSteps = 0;
    // Times per site, ascending, at which every run's observables are
    // sampled (--observe); none when empty.
    std::vector<double> observeTimes;
    std::string folder;
    unsigned threads = 0;
    // Go on with the sweep in the folder (sweepresume.h); the options as given.
    bool resume = false;
    std::vector<GivenOption> given;
};

// Resume: a single run goes on from the checkpoint `resumeFrom`, with the
// options given besides it in `options.given`.
enum class ParseStatus { Run, Resume, Sweep, Help, Error };

struct ParsedOptions {
    ParseStatus status = ParseStatus::Error;
    BatchOptions options;
    SweepOptions sweep;
    std::string resumeFrom;
    // The help text, or a one-line error.
    std::string text;
};

ParsedOptions parseBatchOptions(int argc, const char* const argv[]);
