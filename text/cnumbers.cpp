#include "text/cnumbers.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "text/textscan.h"

namespace {

// The end of the number strtod reads at p, after its sign and any "0x":
// digits with at most one point among them, then an exponent where digits
// follow its letter and one optional sign; p itself where no digit stands.
// from_chars is handed only that much, as it reads some texts strtod does
// not, such as a second sign.
const char* numberEnd(const char* p, bool hex)
{
    const auto isNumberDigit = [hex](char c) {
        return isDigit(c) || (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f');
    };
    const char* q = p;
    bool digits = false;
    for (; isNumberDigit(*q); ++q)
        digits = true;
    if (*q == '.')
        for (++q; isNumberDigit(*q); ++q)
            digits = true;
    if (!digits)
        return p;
    if ((*q | 0x20) == (hex ? 'p' : 'e')) {
        const char* exponent = q + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (isDigit(*exponent)) {
            q = exponent;
            while (isDigit(*q))
                ++q;
        }
    }
    return q;
}

// Reads the number numberEnd found at [p, end) as from_chars reads it.
std::from_chars_result readNumber(const char* p, const char* end, bool hex, double& value)
{
#ifndef _LIBCPP_VERSION
    return std::from_chars(p, end, value, hex ? std::chars_format::hex : std::chars_format::general);
#else
    // libc++ (the browser build's standard library) has no floating-point
    // charconv; its C library knows only the C locale, so strtod reads alike.
    const std::string text = (hex ? "0x" : "") + std::string(p, end);
    errno = 0;
    const double read = std::strtod(text.c_str(), nullptr);
    // strtod also flags a subnormal result, which from_chars reads as it is.
    if (errno == ERANGE && (read == 0 || std::isinf(read)))
        return {end, std::errc::result_out_of_range};
    value = read;
    return {end, std::errc{}};
#endif
}

}  // namespace

double cAtof(const char* text)
{
    const char* p = text;
    while (isSpace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    double value = 0.0;
    std::from_chars_result result{p, std::errc{}};
    if (p[0] == '0' && (p[1] | 0x20) == 'x') {
        // Without a hexadecimal number after it, the "0" before the x is the number.
        const char* end = numberEnd(p + 2, true);
        if (end != p + 2)
            result = readNumber(p + 2, end, true, value);
    } else if (startsWithNoCase(p, "inf")) {
        value = HUGE_VAL;
    } else if (startsWithNoCase(p, "nan")) {
        value = std::nan("");
    } else {
        const char* end = numberEnd(p, false);
        if (end == p)
            return 0.0;
        result = readNumber(p, end, false, value);
    }
    // Out of range: a negative exponent gives 0, any other HUGE_VAL, as strtod gives them.
    if (result.ec == std::errc::result_out_of_range)
        value = std::find(p, result.ptr, '-') != result.ptr ? 0.0 : HUGE_VAL;
    return negative ? -value : value;
}

void formatInteger(char (&buffer)[50], long long value)
{
    std::snprintf(buffer, sizeof buffer, "%lld", value);
}

void formatTwoDecimals(char (&buffer)[50], double value)
{
#ifndef _LIBCPP_VERSION
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, 2);
    *result.ptr = '\0';
#else
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
#endif
}
