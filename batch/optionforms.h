#pragma once
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

// A count typed as digits or with a whole exponent ("1e6", "5E7"), handed on
// as plain digits; "1.5e3" and other forms are refused with a reason.
CLI::Validator wholeCountForm();

// For an argument CLI11 did not expect that looks like an option, the known
// option closest to it in spelling (at most two edits, or a case slip), as
// " (did you mean --width?)"; empty when there is none.
std::string closestOptionHint(const std::vector<std::string>& unexpected, const CLI::App& app);
