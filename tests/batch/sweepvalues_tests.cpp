/*
 * Checks the sweep list parsers: probability lists of comma-separated decimals or from:to:step
 * ranges, and size lists of sides or WxH pairs. A success is compared by each value's text and
 * number. A refusal is compared by its exact reason and by the output left as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "batch/sweepvalues.h"

namespace {

// Gathers only each value's text, so whole lists compare as the user reads them.
std::vector<std::string> textsOf(const std::vector<ProbabilityValue>& values)
{
    std::vector<std::string> texts;
    for (const ProbabilityValue& value : values)
        texts.push_back(value.text);
    return texts;
}

TEST(ProbabilityList, GivesEveryValueAsTypedAndReadAsItsText)
{
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    // When the step has two decimals every range value is written with two, so 0.3:0.7:0.05 gives
    // 0.30 and 0:1:0.25 gives 0.00; list items keep their text as typed, .5 included.
    const Case cases[] = {
        {"0.30:0.70:0.05", {"0.30", "0.35", "0.40", "0.45", "0.50", "0.55", "0.60", "0.65", "0.70"}},
        {"0.3:0.7:0.05", {"0.30", "0.35", "0.40", "0.45", "0.50", "0.55", "0.60", "0.65", "0.70"}},
        {"0:1:0.25", {"0.00", "0.25", "0.50", "0.75", "1.00"}},
        {"0.1:0.3:0.1", {"0.1", "0.2", "0.3"}},
        {"0.5:0.5:0.1", {"0.5"}},
        {"0.3,0.5,1", {"0.3", "0.5", "1"}},
        {".5,0.50", {".5", "0.50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ProbabilityValue> values;
        std::string error;
        ASSERT_TRUE(parseProbabilityList(c.text, values, error)) << error;
        EXPECT_EQ(textsOf(values), c.expected);
        // Each number must equal what strtod reads from its text, so no range value can be a sum
        // that drifted from its digits.
        for (const ProbabilityValue& value : values)
            EXPECT_EQ(value.value, std::strtod(value.text.c_str(), nullptr)) << value.text;
    }
}

TEST(ProbabilityList, RangeEndsExactlyWhereAnAddedUpStepDrifts)
{
    std::vector<ProbabilityValue> values;
    std::string error;
    ASSERT_TRUE(parseProbabilityList("0.30:0.70:0.05", values, error));
    // Eight additions of 0.05 to 0.30 make 0.70 in decimal, but in doubles the sum misses 0.7, and
    // the range's last value must not.
    double added = 0.30;
    for (int k = 1; k < 9; ++k)
        added += 0.05;
    ASSERT_EQ(values.size(), 9u);
    EXPECT_NE(added, 0.7);  // the drift the range must not have
    EXPECT_EQ(values.back().value, 0.7);
}

TEST(ProbabilityList, RefusesWithAReason)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    // 0.3 + 2 x 0.15 = 0.60 is the last value within 0.7, and 0.30 + 13 x 0.03 = 0.69; a comma
    // splits items, so 0,7 is 0 and 7; 0:1:0.00001 would give 100001 values.
    const Case cases[] = {
        {"0.3:0.7:0.15", "the step 0.15 does not divide the range 0.3 to 0.7 (it would end at 0.60)"},
        {"0.30:0.70:0.03", "the step 0.03 does not divide the range 0.30 to 0.70 (it would end at 0.69)"},
        {"1.5", "1.5 is not a probability between 0 and 1"},
        {"0.2:1.2:0.5", "1.2 is not a probability between 0 and 1"},
        {"-0.2", "\"-0.2\" is not a decimal number such as 0.35"},
        {"1e-1", "\"1e-1\" is not a decimal number such as 0.35"},
        {"0.3,,0.5", "\"\" is not a decimal number such as 0.35"},
        {"0,7", "7 is not a probability between 0 and 1"},
        {"0.7:0.3:0.1", "the range 0.7:0.3:0.1 needs a step above 0 and from no larger than to"},
        {"0.1:0.5:0", "the range 0.1:0.5:0 needs a step above 0 and from no larger than to"},
        {"0.3:0.7", "a range is from:to:step, such as 0.30:0.70:0.05"},
        {"0:1:0.00001", "the range 0:1:0.00001 has more than 10000 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The list starts non-empty so a refusal is seen to leave it untouched, neither cleared
        // nor partly filled.
        std::vector<ProbabilityValue> values{{"kept", 0.25}};
        std::string error;
        EXPECT_FALSE(parseProbabilityList(c.text, values, error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(textsOf(values), std::vector<std::string>{"kept"});
    }
}

TEST(SizeList, ReadsSidesAndPairs)
{
    std::vector<LatticeSize> sizes;
    std::string error;
    // A single number is a square side; x or X splits width from height, and 131077 is the largest
    // side accepted.
    ASSERT_TRUE(parseSizeList("20,50,30x20,7X1,1x131077", sizes, error)) << error;
    ASSERT_EQ(sizes.size(), 5u);
    const std::uint32_t expected[][2] = {{20, 20}, {50, 50}, {30, 20}, {7, 1}, {1, 131077}};
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(sizes[k].width, expected[k][0]);
        EXPECT_EQ(sizes[k].height, expected[k][1]);
    }
}

TEST(SizeList, RefusesWithAReason)
{
    // 65536 x 65537 breaks only the cell limit; where a side is also broken, as in
    // 99999999999999999999x1, the side is named, an unreadably large one as 9223372036854775807.
    const std::string bounds = " is outside the lattice bounds (1 to 131077 a side, at most 4294967296 cells): ";
    const std::pair<const char*, std::string> cases[] = {
        {"0", "the size 0" + bounds + "a side of 0 is below 1"},
        {"20,131078", "the size 131078" + bounds + "a side of 131078 is above 131077"},
        {"65536x65537", "the size 65536x65537" + bounds + "65536 x 65537 is 4295032832 cells, more than 4294967296"},
        // A side within its bound, but far too many cells.
        {"131077", "the size 131077" + bounds + "131077 x 131077 is 17181179929 cells, more than 4294967296"},
        {"99999999999999999999x1", "the size 99999999999999999999x1" + bounds +
                                       "a side of 9223372036854775807 is above 131077"},
        {"20x", "\"20x\" is not a size such as 50 or 30x20"},
        {"x20", "\"x20\" is not a size such as 50 or 30x20"},
        {"-5", "\"-5\" is not a size such as 50 or 30x20"},
        {"20,abc", "\"abc\" is not a size such as 50 or 30x20"},
        {"20,", "\"\" is not a size such as 50 or 30x20"},
        {"20x20x2", "\"20x20x2\" is not a size such as 50 or 30x20"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        std::vector<LatticeSize> sizes;
        std::string error;
        EXPECT_FALSE(parseSizeList(text, sizes, error));
        EXPECT_EQ(error, reason);
        // Sizes start empty, so this shows that a size read before the failing item, such as 20 in
        // 20,abc, is not kept.
        EXPECT_TRUE(sizes.empty());
    }
}

}  // namespace
