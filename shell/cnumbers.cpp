#include "shell/cnumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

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
            result = std::from_chars(p + 2, end, value, std::chars_format::hex);
    } else if (startsWithNoCase(p, "inf")) {
        value = HUGE_VAL;
    } else if (startsWithNoCase(p, "nan")) {
        value = std::nan("");
    } else {
        const char* end = numberEnd(p, false);
        if (end == p)
            return 0.0;
        result = std::from_chars(p, end, value, std::chars_format::general);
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
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, 2);
    *result.ptr = '\0';
}
