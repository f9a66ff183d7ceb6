#pragma once

// Names of the benchmarks that the ratio report pairs up.
constexpr const char* kEngineSteps = "persuasion_steps/engine";
constexpr const char* kPlainSteps = "persuasion_steps/plain_loop";
// The same two with the other generators and site choices of vellomar-batch.
constexpr const char* kEngineStepsOriginalUniform = "persuasion_steps/engine_original_uniform";
constexpr const char* kPlainStepsOriginalUniform = "persuasion_steps/plain_loop_original_uniform";
constexpr const char* kEngineStepsPcg64Original = "persuasion_steps/engine_pcg64_original";
constexpr const char* kPlainStepsPcg64Original = "persuasion_steps/plain_loop_pcg64_original";
constexpr const char* kEngineStepsPcg64Uniform = "persuasion_steps/engine_pcg64_uniform";
constexpr const char* kPlainStepsPcg64Uniform = "persuasion_steps/plain_loop_pcg64_uniform";
// The engine keeping the observables in calls short beside the lattice, each
// following every change (as the desktop program's frames), against the
// engine alone in the same calls.
constexpr const char* kShortCallEngineSteps = "persuasion_steps/engine_short_calls";
constexpr const char* kShortCallObservedEngineSteps = "persuasion_steps/engine_observed_short_calls";
constexpr const char* kShortCallEngineStepsPcg64Uniform = "persuasion_steps/engine_short_calls_pcg64_uniform";
constexpr const char* kShortCallObservedEngineStepsPcg64Uniform =
    "persuasion_steps/engine_observed_short_calls_pcg64_uniform";
constexpr const char* kShortCallEngineStepsPcg64Original = "persuasion_steps/engine_short_calls_pcg64_original";
constexpr const char* kShortCallObservedEngineStepsPcg64Original =
    "persuasion_steps/engine_observed_short_calls_pcg64_original";
// The engine on periodic edges, against open edges.
constexpr const char* kPeriodicEngineSteps = "persuasion_steps/engine_periodic";
constexpr const char* kPeriodicEngineStepsPcg64Uniform = "persuasion_steps/engine_periodic_pcg64_uniform";
// The engine keeping the observables on periodic edges, against open edges,
// between samples (below) and in short calls.
constexpr const char* kSampledObservedPeriodicEngineSteps = "persuasion_steps/engine_observed_between_samples_periodic";
constexpr const char* kShortCallObservedPeriodicEngineSteps = "persuasion_steps/engine_observed_short_calls_periodic";
// Both after the lattice's first sweeps.
constexpr const char* kCoarsenedEngineSteps = "persuasion_steps/engine_short_calls_coarsened";
constexpr const char* kCoarsenedObservedEngineSteps = "persuasion_steps/engine_observed_short_calls_coarsened";
// The engine keeping the observables from one sample to the next, as a run
// with --csv or a sweep with --observe takes its steps: a call of the steps
// between two samples, its counts finished when it returns; against the
// engine alone in the same calls.
constexpr const char* kSampledEngineSteps = "persuasion_steps/engine_between_samples";
constexpr const char* kSampledObservedEngineSteps = "persuasion_steps/engine_observed_between_samples";
constexpr const char* kSampledEngineStepsPcg64Uniform = "persuasion_steps/engine_between_samples_pcg64_uniform";
constexpr const char* kSampledObservedEngineStepsPcg64Uniform =
    "persuasion_steps/engine_observed_between_samples_pcg64_uniform";
// The same with vellomar-batch's own default, pcg64 with the original sites.
constexpr const char* kSampledEngineStepsPcg64Original = "persuasion_steps/engine_between_samples_pcg64_original";
constexpr const char* kSampledObservedEngineStepsPcg64Original =
    "persuasion_steps/engine_observed_between_samples_pcg64_original";
// The engine on a lattice of one bit per cell, against the byte engine's
// plain loop as it stood before it (bench/baselineengine.h).
constexpr const char* kBitEngineSteps = "persuasion_steps/bit_engine";
constexpr const char* kBaselineEngineSteps = "persuasion_steps/baseline_engine";
constexpr const char* kBitEngineStepsPcg64Uniform = "persuasion_steps/bit_engine_pcg64_uniform";
constexpr const char* kBaselineEngineStepsPcg64Uniform = "persuasion_steps/baseline_engine_pcg64_uniform";
// The byte engine's plain loop beside the same baseline.
constexpr const char* kByteEngineSteps = "persuasion_steps/byte_engine";
constexpr const char* kByteEngineStepsPcg64Uniform = "persuasion_steps/byte_engine_pcg64_uniform";
constexpr const char* kPictureFrames = "drawScene_frames/lattice_picture";
constexpr const char* kPerCellFrames = "drawScene_frames/per_cell_rectangles";
// Frames after a number of steps: the texels that changed sent, against all of them.
constexpr const char* kChangedTexelsFrames = "drawScene_after_steps/changed_texels";
constexpr const char* kWholeTextureFrames = "drawScene_after_steps/whole_texture";
// The plot's frames: per pixel column, against every sample a vertex.
constexpr const char* kPlotColumnFrames = "plot_frames/columns";
constexpr const char* kPlotEverySampleFrames = "plot_frames/every_sample";
// The ".spn" writer and reader, and beside them the ones they replaced.
constexpr const char* kSpnWriter = "spn_file/writer";
constexpr const char* kSpnReader = "spn_file/reader";
constexpr const char* kSpnRowWriter = "spn_file/row_by_row_writer";
constexpr const char* kSpnSingleReader = "spn_file/one_character_reader";

// A benchmark measured against its baseline by the best rate of the counter.
struct Comparison {
    const char* name;
    const char* baseline;
    const char* counter;
    const char* unit;
};

constexpr Comparison kComparisons[] = {
    {kEngineSteps, kPlainSteps, "items_per_second", "steps/s"},
    {kEngineStepsOriginalUniform, kPlainStepsOriginalUniform, "items_per_second", "steps/s"},
    {kEngineStepsPcg64Original, kPlainStepsPcg64Original, "items_per_second", "steps/s"},
    {kEngineStepsPcg64Uniform, kPlainStepsPcg64Uniform, "items_per_second", "steps/s"},
    {kShortCallObservedEngineSteps, kShortCallEngineSteps, "items_per_second", "steps/s"},
    {kShortCallObservedEngineStepsPcg64Uniform, kShortCallEngineStepsPcg64Uniform, "items_per_second", "steps/s"},
    {kShortCallObservedEngineStepsPcg64Original, kShortCallEngineStepsPcg64Original, "items_per_second", "steps/s"},
    {kCoarsenedObservedEngineSteps, kCoarsenedEngineSteps, "items_per_second", "steps/s"},
    {kSampledObservedEngineSteps, kSampledEngineSteps, "items_per_second", "steps/s"},
    {kPeriodicEngineSteps, kEngineSteps, "items_per_second", "steps/s"},
    {kPeriodicEngineStepsPcg64Uniform, kEngineStepsPcg64Uniform, "items_per_second", "steps/s"},
    {kSampledObservedEngineStepsPcg64Uniform, kSampledEngineStepsPcg64Uniform, "items_per_second", "steps/s"},
    {kSampledObservedEngineStepsPcg64Original, kSampledEngineStepsPcg64Original, "items_per_second", "steps/s"},
    {kBitEngineSteps, kBaselineEngineSteps, "items_per_second", "steps/s"},
    {kBitEngineStepsPcg64Uniform, kBaselineEngineStepsPcg64Uniform, "items_per_second", "steps/s"},
    {kByteEngineSteps, kBaselineEngineSteps, "items_per_second", "steps/s"},
    {kByteEngineStepsPcg64Uniform, kBaselineEngineStepsPcg64Uniform, "items_per_second", "steps/s"},
    {kSampledObservedPeriodicEngineSteps, kSampledObservedEngineSteps, "items_per_second", "steps/s"},
    {kShortCallObservedPeriodicEngineSteps, kShortCallObservedEngineSteps, "items_per_second", "steps/s"},
    {kPictureFrames, kPerCellFrames, "frames_per_second", "frames/s"},
    {kChangedTexelsFrames, kWholeTextureFrames, "frames_per_second", "frames/s"},
    {kPlotColumnFrames, kPlotEverySampleFrames, "frames_per_second", "frames/s"},
    {kSpnWriter, kSpnRowWriter, "bytes_per_second", "B/s"},
    {kSpnReader, kSpnSingleReader, "bytes_per_second", "B/s"},
};
