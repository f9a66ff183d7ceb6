#include "shell/cnumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "text/textscan.h"

double cAtof(const char* text)
{
    const char* p = text;
    while (isSpace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    double value = 0.0;
    const char* end = p + std::strlen(p);
    if (p[0] == '0' && (p[1] | 0x20) == 'x') {
        if (std::from_chars(p + 2, end, value, std::chars_format::hex).ec != std::errc{})
            value = 0.0;
    } else if (startsWithNoCase(p, "inf")) {
        value = HUGE_VAL;
    } else if (startsWithNoCase(p, "nan")) {
        value = std::nan("");
    } else {
        const auto result = std::from_chars(p, end, value, std::chars_format::general);
        if (result.ec == std::errc::result_out_of_range)
            value = std::find(p, result.ptr, '-') != result.ptr ? 0.0 : HUGE_VAL;
        else if (result.ec != std::errc{})
            value = 0.0;
    }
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
