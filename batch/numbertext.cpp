/*
 * Turns typed decimals into an exact integer-and-scale form and back into text, and formats
 * doubles for output. parseDecimal fills a DecimalText, unitsAt rescales it to a chosen number of
 * decimals, and decimalToText prints it at that scale.
 */
#include "batch/numbertext.h"

#include <cstdio>

#include "text/textscan.h"

bool parseDecimal(const std::string& text, DecimalText& number)
{
    constexpr int kMostDecimals = 9;
    constexpr std::int64_t kMostUnits = std::int64_t(1) << 60;
    DecimalText read;
    bool digits = false;
    bool point = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        // The checks run before the digit is added. Keeping units at or below 2^60 / 10 means that
        // times 10 plus 9 still fits in int64. A second point also fails here, because it is not a
        // digit.
        if (!isDigit(c) || (point && read.decimals == kMostDecimals) || read.units > kMostUnits / 10)
            return false;
        read.units = read.units * 10 + (c - '0');
        read.decimals += point ? 1 : 0;
        digits = true;
    }
    if (!digits)
        return false;
    number = read;
    return true;
}

std::int64_t unitsAt(const DecimalText& number, int decimals)
{
    std::int64_t units = number.units;
    for (int extra = number.decimals; extra < decimals; ++extra)
        units *= 10;
    return units;
}

std::string decimalToText(const DecimalText& number, int decimals)
{
    std::string digits = std::to_string(unitsAt(number, decimals));
    if (decimals == 0)
        return digits;
    // Short digit strings are padded so that one zero stays before the point: units 5 at 2
    // decimals gives "5", then "005", then "0.05".
    if (digits.size() <= std::size_t(decimals))
        digits.insert(0, std::size_t(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - std::size_t(decimals), 1, '.');
    return digits;
}

std::string significantText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value);
    return text;
}
