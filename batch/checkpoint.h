#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch/batchoptions.h"
#include "batch/replicarun.h"
#include "model/originalgenerator.h"
#include "model/pcg64generator.h"

// The whole state of a single run between two steps, as --checkpoint writes
// it and --resume reads it back. The file's layout is in docs/developing.md
// ("Checkpoint files"): a tag, a format version, the length of what follows,
// the fields, each number lowest byte first, and a CRC-32 of all before it.

struct RunCheckpoint {
    // The options of the run, from which the resumed run is made again.
    std::vector<GivenOption> options;
    // Steps taken.
    std::uint64_t step = 0;
    // The generator's state (generatorBytes).
    std::vector<std::uint8_t> generator;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Column after column, one byte (0 or 1) a cell.
    std::vector<std::uint8_t> cells;
    // LatticeObservables::savedState, empty when the run keeps none.
    std::vector<std::uint8_t> observables;
    // Bytes of the CSV written so far, and time-lapse pictures put in place.
    std::uint64_t csvBytes = 0;
    std::uint64_t frames = 0;
    // The mark of a run until consensus that looks for a cycle (RunLimits).
    CycleMark cycleMark;
};

constexpr std::uint32_t kCheckpointVersion = 1;

std::string encodeCheckpoint(const RunCheckpoint& checkpoint);
// False with a one-line reason, naming the file as `name`, when the bytes are
// not a whole, unchanged checkpoint of this version.
bool decodeCheckpoint(const std::string& bytes, const std::string& name, RunCheckpoint& checkpoint,
                      std::string& error);

// Reads the checkpoint at path; false with a one-line reason.
bool readCheckpoint(const std::string& path, RunCheckpoint& checkpoint, std::string& error);

// A generator's state as bytes, lowest first, and back; false, changing
// nothing, when the bytes are not a state of that generator.
std::vector<std::uint8_t> generatorBytes(const OriginalGenerator& generator);
std::vector<std::uint8_t> generatorBytes(const Pcg64Generator& generator);
bool setGenerator(OriginalGenerator& generator, const std::vector<std::uint8_t>& bytes);
bool setGenerator(Pcg64Generator& generator, const std::vector<std::uint8_t>& bytes);
