#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "shell/cnumbers.h"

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

}  // namespace
