#pragma once
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "batch/batchoptions.h"

// The module's keywords are the batch runner's options: a call is turned into
// the command line it stands for and read by the runner's own parser, so its
// values mean what they mean there and a bad one is refused with the
// runner's message, raised as ValueError.

// The options of that command line (a single run or a sweep).
ParsedOptions parsedCommandLine(const std::vector<std::string>& arguments);

// A value as an option's text: a str as it is, a whole number as its digits,
// any other number as the shortest text that reads back as the same double.
std::string optionText(pybind11::handle value);

// A list option: a str or a lone value as optionText gives it, otherwise the
// items' texts joined by commas (a pair of sides as "WxH").
std::string listText(pybind11::handle values);
