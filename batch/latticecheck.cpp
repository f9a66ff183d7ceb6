/*
 * Checks a lattice text stream in one pass. readHeader takes the first line, a regex pulls out the
 * two sizes, headerNumber turns them into integers and latticeSizeFault checks them against the
 * bounds. The values are then read byte by byte into short tokens, each counted and checked to be
 * 0 or 1. They are copied into the normalized text or, for a lattice above the desktop limit, into
 * a BitLattice. Each refusal leaves one line in error and returns false at once.
 */
#include "batch/latticecheck.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <regex>

#include "model/lattice.h"
#include "text/textscan.h"

namespace {

// The header line, without its line end; false when the line is longer than
// any header.
bool readHeader(std::streambuf& in, std::string& line)
{
    constexpr std::size_t kLongest = 64;
    using Traits = std::streambuf::traits_type;
    for (int c; (c = in.sbumpc()) != Traits::eof();) {
        if (c == '\n')
            return true;
        // Checked before the push, so a 65th byte with no line end refuses the line; a header that
        // ends at end of file is still returned.
        if (line.size() == kLongest)
            return false;
        line.push_back(static_cast<char>(c));
    }
    return true;
}

std::string shown(const std::string& token)
{
    // A token arrives here with at most 21 bytes, so a longer one shows as its first 20 followed
    // by "...".
    constexpr std::size_t kShown = 20;
    return "\"" + (token.size() > kShown ? token.substr(0, kShown) + "..." : token) + "\"";
}

// A header's number; a number beyond 64 bits reads as the largest, which is
// outside the bounds all the same.
std::int64_t headerNumber(const std::string& text)
{
    std::int64_t value = 0;
    // The regex leaves only an optional minus and digits, so the one error left is a value out of
    // range, and its sign picks the bound.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return text[0] == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return value;
}

}  // namespace

std::string latticeSizeFault(std::int64_t width, std::int64_t height, std::uint64_t mostCells)
{
    // Width is checked before height, so for 0 x 0 the reason names the width: "a side of 0 is
    // below 1".
    for (const std::int64_t side : {width, height}) {
        if (side < 1)
            return "a side of " + std::to_string(side) + " is below 1";
        if (side > kMaxLatticeSide)
            return "a side of " + std::to_string(side) + " is above " + std::to_string(kMaxLatticeSide);
    }
    const std::uint64_t cells = std::uint64_t(width) * std::uint64_t(height);
    if (cells > mostCells)
        return std::to_string(width) + " x " + std::to_string(height) + " is " + std::to_string(cells) +
               " cells, more than " + std::to_string(mostCells);
    return "";
}

bool checkLatticeText(std::istream& stream, std::string& error, std::string* normalized,
                      std::optional<BitLattice>* bits)
{
    std::streambuf& in = *stream.rdbuf();
    std::string header;
    const bool headerRead = readHeader(in, header);
    // The trailing \s* takes the CR of a CR LF line end, which readHeader leaves in the line.
    static const std::regex pattern(R"(W\s*=\s*(-?\d+)\s*,\s*H\s*=\s*(-?\d+)\s*)");
    std::smatch size;
    if (!headerRead || !std::regex_match(header, size, pattern)) {
        error = "line 1 is not a lattice header \"W = <width>, H = <height>\"";
        return false;
    }
    const std::int64_t width = headerNumber(size[1]);
    const std::int64_t height = headerNumber(size[2]);
    const std::uint64_t mostCells = bits ? kMaxBatchCells : std::uint64_t(kMaxLatticeCells);
    const std::string fault = latticeSizeFault(width, height, mostCells);
    if (!fault.empty()) {
        error = "the lattice size in its header is outside the bounds (1 to " + std::to_string(kMaxLatticeSide) +
                " a side, at most " + std::to_string(mostCells) + " cells): " + fault;
        return false;
    }
    const std::uint64_t wanted = std::uint64_t(width) * std::uint64_t(height);
    const std::string lattice = std::to_string(width) + " x " + std::to_string(height) + " lattice";
    // The values fill the rows from the top down, each from the left.
    BitLattice* const ones = bits && !latticeSizeAllowed(width, height) ? &bits->emplace(width, height) : nullptr;
    std::uint32_t column = 0;
    // Row height - 1 is the top; for W = 2, H = 2 and values 1 0 0 1, setOne gets (0, 1) and then
    // (1, 0).
    std::uint32_t row = static_cast<std::uint32_t>(height - 1);
    // Values go into the BitLattice only when bits was given and latticeSizeAllowed refuses the
    // size; then no normalized text is built.
    if (ones)
        normalized = nullptr;
    if (normalized) {
        *normalized = "W = " + std::to_string(width) + ", H = " + std::to_string(height) + "\r\n";
        // Each value takes two characters, its digit and a space, so 2 x W x H covers them all.
        normalized->reserve(normalized->size() + 2 * wanted);
    }

    using Traits = std::streambuf::traits_type;
    std::uint64_t values = 0;
    std::uint64_t line = 2;
    std::string token;
    for (int c = in.sbumpc();; c = in.sbumpc()) {
        if (c != Traits::eof() && !isSpace(c)) {
            token.push_back(static_cast<char>(c));
            // Bytes keep collecting only up to 20; the 21st falls through and fails the 0-or-1
            // test, so a long run without white space is refused after 21 bytes.
            if (token.size() <= 20)
                continue;
        }
        if (!token.empty()) {
            if (token != "0" && token != "1") {
                error = "line " + std::to_string(line) + ", value " + std::to_string(values + 1) + ": " +
                        shown(token) + " is not 0 or 1";
                return false;
            }
            if (++values > wanted) {
                error = "line " + std::to_string(line) + ": more values than the " + lattice + " holds";
                return false;
            }
            if (normalized)
                *normalized += token + " ";
            if (ones) {
                if (token == "1")
                    ones->setOne(column, row);
                if (++column == width) {
                    column = 0;
                    --row;
                }
            }
            token.clear();
        }
        // The last token is checked before the loop ends, so a file without a final line end still
        // counts it.
        if (c == Traits::eof())
            break;
        // Counted after the token it ends, so an error names the line that holds the value.
        line += c == '\n' ? 1 : 0;
    }
    if (values < wanted) {
        error = "holds " + std::to_string(values) + " values; a " + lattice + " needs " + std::to_string(wanted);
        return false;
    }
    return true;
}
