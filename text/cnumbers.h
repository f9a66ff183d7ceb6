#pragma once

// Numbers typed into the dialog, read as atof reads them and written as
// printf writes them in the "C" locale, whatever locale the process has.
// Integers are read by scanInteger (text/textscan.h).
double cAtof(const char* text);

// "%d" and "%.2f" as the "C" locale prints them.
void formatInteger(char (&buffer)[50], long long value);
void formatTwoDecimals(char (&buffer)[50], double value);
