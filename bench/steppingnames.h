#pragma once

// Names of the two stepping benchmarks, which the ratio report pairs up.
constexpr const char* kEngineSteps = "persuasion_steps/engine";
constexpr const char* kPlainSteps = "persuasion_steps/plain_loop";
