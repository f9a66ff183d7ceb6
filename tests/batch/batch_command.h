/*
 * Runs the batch program's entry point in the test's own process, with its standard output and
 * error caught in strings, and splits text into lines for comparison. runCommand puts the
 * program's name in front of the arguments, as the first entry of argv. The pointers in argv point
 * into the caller's strings, which outlive the call.
 */
#pragma once
// Runs vellomar-batch in-process, as a test calls it.
#include <sstream>
#include <string>
#include <vector>

#include "batch/batchmain.h"

struct CommandResult {
    int exitCode;
    std::string out;
    std::string err;
};

inline CommandResult runCommand(const std::vector<std::string>& args)
{
    std::vector<const char*> argv{"vellomar-batch"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = batchMain(static_cast<int>(argv.size()), argv.data(), out, err, false);
    return {exitCode, out.str(), err.str()};
}

inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each newline; a last line without one is still a line, and empty text gives no
    // lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
