#pragma once

// Names of the benchmarks that the ratio report pairs up.
constexpr const char* kEngineSteps = "persuasion_steps/engine";
constexpr const char* kPlainSteps = "persuasion_steps/plain_loop";
constexpr const char* kPictureFrames = "drawScene_frames/lattice_picture";
constexpr const char* kPerCellFrames = "drawScene_frames/per_cell_rectangles";

// A benchmark measured against its baseline by the best rate of the counter.
struct Comparison {
    const char* name;
    const char* baseline;
    const char* counter;
    const char* unit;
};

constexpr Comparison kComparisons[] = {
    {kEngineSteps, kPlainSteps, "items_per_second", "steps/s"},
    {kPictureFrames, kPerCellFrames, "frames_per_second", "frames/s"},
};
