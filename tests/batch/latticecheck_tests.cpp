/*
 * Feeds texts to checkLatticeText, which takes a header "W = <width>, H = <height>" followed by
 * width times height values of 0 or 1, and on refusal fills the error string with the reason. The
 * cases fix the exact wording of each message. A stream that never ends shows that the check stops
 * reading once the text can no longer be a lattice.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "batch/latticecheck.h"

namespace {

TEST(LatticeCheck, TakesWholeLatticeFiles)
{
    // CR LF line ends, trailing spaces, no final newline, no spaces around "=", blank lines and
    // tabs between values are all accepted, and values need not be laid out one row to a line.
    for (const char* text : {"W = 2, H = 2\r\n1 0 \r\n0 1 \r\n", "W = 3, H = 1\n0 1 1", "W=1,H=2\n1\n\n0\n",
                             "W = 2, H = 1 \r\n1\t0"}) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        std::string error;
        EXPECT_TRUE(checkLatticeText(in, error)) << error;
    }
}

TEST(LatticeCheck, RefusesSayingWhatIsWrongAndWhere)
{
    const std::string header = "line 1 is not a lattice header \"W = <width>, H = <height>\"";
    const std::string bounds =
        "the lattice size in its header is outside the bounds (1 to 131077 a side, at most 16777216 cells): ";
    const std::pair<std::string, std::string> cases[] = {
        {"", header},
        {"\x89PNG\r\n\x1a\n", header},
        {"hello\n0 1\n", header},
        {"W = 2\n0 1\n", header},
        {"W = 2, H = 2, D = 3\n0 1 1 0\n", header},
        {"W = 2.5, H = 2\n0 1\n", header},
        {"W = 2, H = 0x2\n0 1\n", header},
        {"W = 2, H = 2", "holds 0 values; a 2 x 2 lattice needs 4"},
        {"W = 2, H = 2\r\n1 0 \r\n0 \r\n", "holds 3 values; a 2 x 2 lattice needs 4"},
        {"W = 2, H = 2\r\n1 0 \r\n0 2 \r\n", "line 3, value 4: \"2\" is not 0 or 1"},
        {"W = 2, H = 2\n1 0\n01 1\n", "line 3, value 3: \"01\" is not 0 or 1"},
        {"W = 2, H = 1\nx 1\n", "line 2, value 1: \"x\" is not 0 or 1"},
        {"W = 2, H = 1\n0 1 0\n", "line 2: more values than the 2 x 1 lattice holds"},
        // A number out of range is said to be so, whatever its length.
        {"W = 0, H = 5\n", bounds + "a side of 0 is below 1"},
        {"W = -2, H = 2\n0 1\n", bounds + "a side of -2 is below 1"},
        {"W = 5, H = 131078\n", bounds + "a side of 131078 is above 131077"},
        {"W = 4294967297, H = 1\n", bounds + "a side of 4294967297 is above 131077"},
        {"W = 99999999999999999999, H = 1\n", bounds + "a side of 9223372036854775807 is above 131077"},
        {"W = 5000, H = 5000\n", bounds + "5000 x 5000 is 25000000 cells, more than 16777216"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        std::string error;
        EXPECT_FALSE(checkLatticeText(in, error));
        EXPECT_EQ(error, reason);
    }
}

// A stream that never ends: a header, then one byte for ever.
class EndlessBytes : public std::streambuf {
public:
    // The header is served first; after it, every underflow hands out 4096 more copies of the
    // byte.
    EndlessBytes(const std::string& header, char byte) : header_(header), bytes_(4096, byte)
    {
        setg(header_.data(), header_.data(), header_.data() + header_.size());
    }

protected:
    int_type underflow() override
    {
        // The same buffer is offered again on each call and end of file is never returned, so only
        // the checker can end the reading.
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
        return traits_type::to_int_type(bytes_[0]);
    }

private:
    std::string header_;
    std::string bytes_;
};

// Checked as it is read: endless bytes that can be no lattice are refused
// after the first few.
TEST(LatticeCheck, RefusesAnEndlessStreamOnceItCannotBeALattice)
{
    // A bad value is quoted up to 20 characters and then "...", so even an endless value is
    // refused without being read to its end.
    const struct {
        std::string header;
        char byte;
        std::string reason;
    } cases[] = {
        {"", '\0', "line 1 is not a lattice header \"W = <width>, H = <height>\""},
        {"W = 3, H = 3\n", '\0', "line 2, value 1: \"" + std::string(20, '\0') + "...\" is not 0 or 1"},
        {"W = 3, H = 3\n", '7', "line 2, value 1: \"77777777777777777777...\" is not 0 or 1"},
    };
    // Because the stream never ends, the check returning at all shows that it stopped reading.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EndlessBytes bytes(c.header, c.byte);
        std::istream in(&bytes);
        std::string error;
        EXPECT_FALSE(checkLatticeText(in, error));
        EXPECT_EQ(error, c.reason);
    }
}

}  // namespace
