#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <string>

#include "text/cnumbers.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// What the dialog's number reader makes of a field's text, branch by branch;
// each case is one where it reads as strtod reads in the "C" locale.
TEST(CAtof, ReadsDecimalHexInfinityNanAndOutOfRangeNumbers)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"0.25", 0.25},
        {" \t2.5e-1", 0.25},
        {"+1.5", 1.5},
        {"-0.5", -0.5},
        {"0,5", 0.0},
        {"1e", 1.0},
        {"abc", 0.0},
        {"", 0.0},
        {"0x1p-2", 0.25},
        {"0X10", 16.0},
        {"-0x1.8", -1.5},
        {"0x", 0.0},
        {"0xg", 0.0},
        {"inf", kInfinity},
        {"INFINITY", kInfinity},
        {"-Inf", -kInfinity},
        {"infx", kInfinity},
        {"nan", kNan},
        {"-NaN", kNan},
        {"nan(123)", kNan},
        {"1e999", kInfinity},
        {"-1e999", -kInfinity},
        {"1e-999", 0.0},
        {"-1e-999", -0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const double value = cAtof(c.text);
        const double library = std::strtod(c.text, nullptr);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value));
            EXPECT_TRUE(std::isnan(library));
            continue;
        }
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(std::signbit(value), std::signbit(c.value));
        EXPECT_EQ(library, c.value) << "strtod";
    }
}

// strtod in the "C" locale, whatever the process locale is.
double cStrtod(const char* text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text, nullptr, cLocale);
}

// The same double, the sign of a zero and of a NaN included.
bool sameNumber(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CAtof, AgreesWithStrtodOnSignsHexadecimalsAndRanges)
{
    const char* texts[] = {
        "--0.7",  "+-0.3",      "-+1",        "--1",       "-",          "+",          "",
        "-x",     "0x-1p0",     "-0x-1",      "0x+1",      "0x",         "-0x",        "0xg",
        "0x.8",   "0x1p99999",  "-0x1p99999", "0x1p-99999", "1e99999",   "-1e99999",   "1e-99999",
        "-1e-99999", "1e-320",  "0x1p-1074",  "0x1p-1080", "4.9e-324",   "0,5",        " \t-0.25x",
        "-0",     "inf",        "-INFINITY",  "nan",       "-nan(12)",   "0x1P3",      "1e",
        "1e+",    ".",          ".5",         "5.",        "0.5e-1",     "00x1",       "1_000",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_PRED2(sameNumber, cAtof(text), cStrtod(text));
    }
}

// Texts of up to 14 characters from those a number is made of and some that
// end one; or, every other time, numbers in their parts: blanks, up to two
// signs, "0x" or not, digits around a point, an exponent of up to 4 digits
// with up to two signs, and a character after them.
std::string generatedText(std::mt19937& generator)
{
    const auto any = [&](const std::string& characters) {
        return characters[std::uniform_int_distribution<std::size_t>(0, characters.size() - 1)(generator)];
    };
    const auto upTo = [&](int most) { return std::uniform_int_distribution<int>(0, most)(generator); };
    std::string text;
    if (upTo(1) == 0) {
        for (int n = upTo(14); n > 0; --n)
            text += any("0123456789.+-eEpPxXaAfFiInNtTyY() \t,_");
        return text;
    }
    const bool hex = upTo(1) == 0;
    const std::string digits = hex ? "0123456789abcdefABCDEF" : "0123456789";
    text.append(upTo(2), ' ');
    for (int n = upTo(2); n > 0; --n)
        text += any("+-");
    if (hex)
        text += upTo(1) ? "0x" : "0X";
    for (int n = upTo(25); n > 0; --n)
        text += any(digits);
    if (upTo(1) == 0)
        text += '.';
    for (int n = upTo(25); n > 0; --n)
        text += any(digits);
    if (upTo(1) == 0) {
        text += any(hex ? "pP" : "eE");
        for (int n = upTo(2); n > 0; --n)
            text += any("+-");
        for (int n = upTo(4); n > 0; --n)
            text += any("0123456789");
    }
    text += any("x.,e5 ");
    return text;
}

TEST(CAtof, AgreesWithStrtodOnGeneratedTexts)
{
    std::mt19937 generator(17);
    int mismatches = 0;
    for (int n = 0; n < 1000000 && mismatches < 10; ++n) {
        const std::string text = generatedText(generator);
        const double expected = cStrtod(text.c_str());
        if (!sameNumber(cAtof(text.c_str()), expected)) {
            ADD_FAILURE() << '"' << text << "\" reads as " << cAtof(text.c_str()) << ", strtod gives " << expected;
            ++mismatches;
        }
    }
}

}  // namespace
