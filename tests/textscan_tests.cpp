/*
 * Checks the C-locale text helpers and parseWholeCount against tables of inputs, where each case
 * gives a text and the expected result and a SCOPED_TRACE names the failing text. The outputs
 * start at sentinel values (-1 or 7) so that a failed read can be seen to leave them untouched.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "text/textscan.h"
#include "text/wholecount.h"

namespace {

// Twenty-three nines read as thirteen. After twelve nines the magnitude is still below 2^40 (about
// 1.0995e12), one more digit lifts it past that, and the remaining digits are consumed without
// counting.
TEST(ScanInteger, ReadsAsPercentDAndSaturatesFarBeyond32Bits)
{
    // Digits stop counting once the value has passed 2^40.
    constexpr std::int64_t kSaturated = 9999999999999;
    // One input gives whether it reads, the value, and how far p moves. A failed read must leave
    // value at -1 and p where it was, so consumed is 0.
    struct Case {
        const char* text;
        bool read;
        std::int64_t value;
        std::size_t consumed;  // characters up to and including the last digit
    } cases[] = {
        {"42", true, 42, 2},
        {" \t\n\v\f\r-17x", true, -17, 9},
        {"+007 8", true, 7, 4},
        {"-0", true, 0, 2},
        {"2147483648", true, 2147483648, 10},
        {"99999999999999999999999", true, kSaturated, 23},
        {"-99999999999999999999999", true, -kSaturated, 24},
        {"", false, 0, 0},
        {"  ", false, 0, 0},
        {"- 3", false, 0, 0},
        {"+-3", false, 0, 0},
        {"x1", false, 0, 0},
        {"\xA0" "5", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const char* p = c.text;
        std::int64_t value = -1;
        EXPECT_EQ(scanInteger(p, value), c.read);
        EXPECT_EQ(value, c.read ? c.value : -1);
        EXPECT_EQ(static_cast<std::size_t>(p - c.text), c.consumed);
    }
}

TEST(ScanInteger, ValuesPastTheSaturationPointStayOutsideEvery32BitBound)
{
    // This value is below 2^40, so every digit counts and the result is exact, yet it is above the
    // largest 32-bit unsigned value.
    const char* p = "4294967316";
    std::int64_t value = 0;
    ASSERT_TRUE(scanInteger(p, value));
    EXPECT_EQ(value, 4294967316);
    EXPECT_GT(value, std::numeric_limits<std::uint32_t>::max());
}

TEST(TextCase, ComparesLettersWithoutRegardToCase)
{
    // The "@"/"`" and "["/"{" pairs sit just outside A to Z but differ by the same 32 as an upper
    // and a lower letter, so they must not match.
    struct Case {
        const char* text;
        const char* other;
        bool startsWith;
        bool equals;
    } cases[] = {
        {"Symbol", "symbol", true, true}, {"SYMBOL", "symbol", true, true}, {"symbols", "symbol", true, false},
        {"sym", "symbol", false, false},  {"INFinity", "inf", true, false},  {"nan", "NaN", true, true},
        {"", "", true, true},             {"x", "", true, false},            {"@", "`", false, false},
        {"[", "{", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.other);
        EXPECT_EQ(startsWithNoCase(c.text, c.other), c.startsWith);
        EXPECT_EQ(equalsNoCase(c.text, c.other), c.equals);
        EXPECT_EQ(equalsNoCase(c.other, c.text), c.equals);
    }
}

TEST(TextSpace, IsTheWhiteSpaceOfTheCLocale)
{
    // Here -1 stands for EOF, and the rest covers every unsigned char value, including bytes above
    // 127.
    for (int c = -1; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(isSpace(c), c == ' ' || (c >= '\t' && c <= '\r'));
        EXPECT_EQ(isDigit(c), c >= '0' && c <= '9');
    }
}

TEST(WholeCount, TakesDigitsWithAWholeExponentOnly)
{
    // 1e19 still fits in 64 bits, while 2e19 below does not.
    const std::pair<const char*, std::uint64_t> accepted[] = {
        {"0", 0},
        {"1000000", 1000000},
        {"1e6", 1000000},
        {"5E7", 50000000},
        {"15e2", 1500},
        {"1e+3", 1000},
        {"0e99", 0},
        {"18446744073709551615", 18446744073709551615u},
        {"1e19", 10000000000000000000u},
    };
    for (const auto& [text, expected] : accepted) {
        SCOPED_TRACE(text);
        std::uint64_t value = 7;
        EXPECT_TRUE(parseWholeCount(text, value));
        EXPECT_EQ(value, expected);
    }
    // Fractions, signs, negative exponents, values past 2^64 - 1, surrounding blanks and trailing
    // text are all refused, and value must keep its 7.
    for (const char* text : {"1.5e3", "1.0", "-5", "+5", "1e", "e5", "1e-3", "18446744073709551616", "2e19", "",
                             " 5", "5 ", "0x10", "1e6x"}) {
        SCOPED_TRACE(text);
        std::uint64_t value = 7;
        EXPECT_FALSE(parseWholeCount(text, value));
        EXPECT_EQ(value, 7u);
    }
}

}  // namespace
