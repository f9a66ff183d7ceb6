/*
 * Compares texts without regard to case by folding only A to Z, and reads an integer after white
 * space and a sign, multiplying digits in until the magnitude passes 2^40.
 */
#include "text/textscan.h"

namespace {

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool startsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (lowerCase(*text) != lowerCase(*prefix))
            return false;
    return true;
}

bool equalsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (lowerCase(*a) != lowerCase(*b))
            return false;
    // The texts are equal only when both end together, since a shared prefix leaves one side not
    // at NUL.
    return *a == *b;
}

bool scanInteger(const char*& p, std::int64_t& value)
{
    const char* q = p;
    while (isSpace(static_cast<unsigned char>(*q)))
        ++q;
    const bool negative = *q == '-';
    if (*q == '-' || *q == '+')
        ++q;
    if (!isDigit(static_cast<unsigned char>(*q)))
        return false;
    std::int64_t magnitude = 0;
    for (; isDigit(static_cast<unsigned char>(*q)); ++q)
        if (magnitude < (std::int64_t(1) << 40))
            magnitude = magnitude * 10 + (*q - '0');
    value = negative ? -magnitude : magnitude;
    p = q;
    return true;
}
