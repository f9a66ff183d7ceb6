#pragma once
#include <cstdint>
#include <optional>

// Numbers typed into the dialog, read as atoi and atof read them in the "C"
// locale, whatever locale the process has.

// The leading integer after white space, as atoi finds it. Empty when the
// text does not begin with one; a value beyond 32 bits saturates far outside
// them, so callers can refuse it rather than wrap it.
std::optional<std::int64_t> leadingInteger(const char* text);
double cAtof(const char* text);

// "%d" and "%.2f" as the "C" locale prints them.
void formatInteger(char (&buffer)[50], long long value);
void formatTwoDecimals(char (&buffer)[50], double value);
