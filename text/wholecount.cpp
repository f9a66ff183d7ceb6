/*
 * Parses a decimal count, optionally followed by e or E, an optional plus sign and a whole
 * exponent, into a 64-bit value. readDigits consumes one digit run and advances the shared
 * position. parseWholeCount then scales the mantissa by ten once per exponent step.
 */
#include "text/wholecount.h"

#include <charconv>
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
        // Requiring the end here rejects trailing text such as "1e6x".
        if (!readDigits(text, at, exponent) || at != text.size())
            return false;
    }
    // Zero stops the loop at once, so "0e99999" gives 0; "5e3" multiplies three times to 5000.
    for (; exponent > 0 && mantissa != 0; --exponent) {
        // Checked before multiplying, so overflow fails instead of wrapping.
        if (mantissa > std::numeric_limits<std::uint64_t>::max() / 10)
            return false;
        mantissa *= 10;
    }
    value = mantissa;
    return true;
}

