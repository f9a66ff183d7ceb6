#pragma once
// Text read as the C library reads it in the "C" locale, whatever locale the
// process has: the program's own files and the numbers typed into its fields.
#include <cstdint>

// White space as isspace finds it: blank, tab, line feed, vertical tab, form
// feed, carriage return. Takes a character as an unsigned char or EOF.
inline bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Whether text begins with prefix, the letters A to Z matched without regard to case.
bool startsWithNoCase(const char* text, const char* prefix);
// Whether the two texts are equal, the letters A to Z matched without regard to case.
bool equalsNoCase(const char* a, const char* b);

// Reads an integer at p as "%d" and atoi find it: white space, an optional
// sign, decimal digits; p then stands after the last digit. The value
// saturates far beyond 32 bits, so an overlong number still reads as one
// outside any 32-bit bound rather than wrapping. False, with p and value
// unchanged, when no digit follows the white space and the sign.
bool scanInteger(const char*& p, std::int64_t& value);
