#include "batch/latticecheck.h"

#include <cstdint>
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
        if (line.size() == kLongest)
            return false;
        line.push_back(static_cast<char>(c));
    }
    return true;
}

std::string shown(const std::string& token)
{
    constexpr std::size_t kShown = 20;
    return "\"" + (token.size() > kShown ? token.substr(0, kShown) + "..." : token) + "\"";
}

}  // namespace

bool checkLatticeText(std::istream& stream, std::string& error)
{
    std::streambuf& in = *stream.rdbuf();
    std::string header;
    const bool headerRead = readHeader(in, header);
    static const std::regex pattern(R"(W\s*=\s*(\d{1,9})\s*,\s*H\s*=\s*(\d{1,9})\s*)");
    std::smatch size;
    if (!headerRead || !std::regex_match(header, size, pattern)) {
        error = "line 1 is not a lattice header \"W = <width>, H = <height>\"";
        return false;
    }
    const std::int64_t width = std::stoll(size[1]);
    const std::int64_t height = std::stoll(size[2]);
    if (width < 1 || height < 1 || !latticeSizeAllowed(width, height)) {
        error = "the lattice size in its header is outside the bounds (1 to " + std::to_string(kMaxLatticeSide) +
                " a side, at most " + std::to_string(kMaxLatticeCells) + " cells)";
        return false;
    }
    const std::uint64_t wanted = std::uint64_t(width) * std::uint64_t(height);
    const std::string lattice = std::to_string(width) + " x " + std::to_string(height) + " lattice";

    using Traits = std::streambuf::traits_type;
    std::uint64_t values = 0;
    std::uint64_t line = 2;
    std::string token;
    for (int c = in.sbumpc();; c = in.sbumpc()) {
        if (c != Traits::eof() && !isSpace(c)) {
            if (token.size() <= 20)
                token.push_back(static_cast<char>(c));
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
            token.clear();
        }
        if (c == Traits::eof())
            break;
        line += c == '\n' ? 1 : 0;
    }
    if (values < wanted) {
        error = "holds " + std::to_string(values) + " values; a " + lattice + " needs " + std::to_string(wanted);
        return false;
    }
    return true;
}
