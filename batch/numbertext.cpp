#include "batch/numbertext.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "text/textscan.h"

namespace {

// Reads a run of digits at text[at...] into value; false when there is none
// or it does not fit in 64 bits.
bool readDigits(const std::string& text, std::size_t& at, std::uint64_t& value)
{
    const char* first = text.data() + at;
    const char* last = first;
    while (last != text.data() + text.size() && isDigit(*last))
        ++last;
    if (last == first)
        return false;
    const auto [end, error] = std::from_chars(first, last, value);
    at += static_cast<std::size_t>(end - first);
    return error == std::errc();
}

}  // namespace

bool parseWholeCount(const std::string& text, std::uint64_t& value)
{
    std::size_t at = 0;
    std::uint64_t mantissa = 0;
    if (!readDigits(text, at, mantissa))
        return false;
    std::uint64_t exponent = 0;
    if (at < text.size()) {
        if (text[at] != 'e' && text[at] != 'E')
            return false;
        ++at;
        if (at < text.size() && text[at] == '+')
            ++at;
        if (!readDigits(text, at, exponent) || at != text.size())
            return false;
    }
    for (; exponent > 0 && mantissa != 0; --exponent) {
        if (mantissa > std::numeric_limits<std::uint64_t>::max() / 10)
            return false;
        mantissa *= 10;
    }
    value = mantissa;
    return true;
}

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
