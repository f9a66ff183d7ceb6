#pragma once
#include <cstdint>
#include <string>

// A decimal number typed as digits with an optional fraction ("0.35", "1",
// ".5"), kept exactly: value = units / 10^decimals.
struct DecimalText {
    std::int64_t units = 0;
    int decimals = 0;
};

// Reads such a number with at most 9 decimals; false for anything else
// (a sign, an exponent, more decimals, letters).
bool parseDecimal(const std::string& text, DecimalText& number);

// The number counted in units of 10^-decimals (decimals must be at least
// number.decimals).
std::int64_t unitsAt(const DecimalText& number, int decimals);

// The decimal as text with exactly `decimals` digits after the point
// (decimals must be at least number.decimals).
std::string decimalToText(const DecimalText& number, int decimals);

// The value to 12 significant digits, without trailing zeros: far finer
// than any statistic of runs, and free of the last digits' rounding noise.
std::string significantText(double value);
