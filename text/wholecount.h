#pragma once
#include <cstdint>
#include <string>

// Reads a count typed as decimal digits, optionally with a whole exponent, so
// that "1000000", "1e6" and "5E7" are accepted and "1.5e3", "-5", "1e" and
// counts beyond 64 bits are not. False when the text is not such a count.
// The batch runner's step counts and the dialog's steps per frame read alike.
bool parseWholeCount(const std::string& text, std::uint64_t& value);
