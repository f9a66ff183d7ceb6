#include "files/latticefile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/pendingfile.h"
#include "text/textscan.h"

namespace {

constexpr std::size_t kHeaderLineLimit = 1023;

bool writeAll(std::FILE* file, const char* data, std::size_t size)
{
    return std::fwrite(data, 1, size, file) == size;
}

// The stream's buffer read without its exceptions: a file buffer throws when
// the file cannot be read (a folder, an I/O error), and the reader then stops
// as at the end of the data, keeping what it has read.
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::streambuf* in) : in_(in), failed_(in == nullptr) {}
    int sgetc() { return guard(&std::streambuf::sgetc); }
    int snextc() { return guard(&std::streambuf::snextc); }
    int sbumpc() { return guard(&std::streambuf::sbumpc); }
    bool failed() const { return failed_; }

private:
    int guard(int (std::streambuf::*read)())
    {
        if (!failed_) {
            try {
                return (in_->*read)();
            } catch (...) {
                failed_ = true;
            }
        }
        return std::streambuf::traits_type::eof();
    }

    std::streambuf* in_;
    bool failed_;
};

// The first line without its line end (LF or CR LF). False when 1024 or more
// characters stand before the line end: the first 1023 are kept.
bool readHeaderLine(GuardedBuffer& in, std::string& line)
{
    using Traits = std::streambuf::traits_type;
    for (;;) {
        const int c = in.sgetc();
        if (c == Traits::eof())
            return true;
        if (c == '\n') {
            in.sbumpc();
            return true;
        }
        if (line.size() == kHeaderLineLimit) {
            if (c == '\r') {
                in.sbumpc();
                if (in.sgetc() == '\n') {
                    in.sbumpc();
                    return true;
                }
            }
            return false;
        }
        line.push_back(static_cast<char>(in.sbumpc()));
    }
}

// Matches the line against "W = %d, H = %d" by the rules of sscanf; each
// number read replaces its start value, and matching stops at the first place
// where the line departs from the pattern.
void parseHeader(const std::string& line, std::int64_t& fileWidth, std::int64_t& fileHeight)
{
    const char* p = line.c_str();
    std::int64_t* targets[] = {&fileWidth, &fileHeight};
    int next = 0;
    for (const char* f = "W = %d, H = %d"; *f; ++f) {
        if (*f == ' ') {
            while (isSpace(static_cast<unsigned char>(*p)))
                ++p;
        } else if (*f == '%') {
            ++f;
            if (!scanInteger(p, *targets[next++]))
                return;
        } else if (*p == *f) {
            ++p;
        } else {
            return;
        }
    }
}

// Extracts the next value as a signed 32-bit integer after any white space,
// as a formatted stream read does; false at the end of the data, at text that
// is not a number, or at a number beyond 32 bits.
bool extractValue(GuardedBuffer& in, bool& nonzero)
{
    using Traits = std::streambuf::traits_type;
    int c = in.sgetc();
    while (c != Traits::eof() && isSpace(c))
        c = in.snextc();
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = in.snextc();
    }
    if (c == Traits::eof() || !isDigit(c))
        return false;
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t magnitude = 0;
    bool overflow = false;
    for (; c != Traits::eof() && isDigit(c); c = in.snextc()) {
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (magnitude > limit) {
            overflow = true;
            magnitude = limit;
        }
    }
    nonzero = magnitude != 0;
    // A number cut off by a read error is not known whole.
    return !overflow && !in.failed();
}

}  // namespace

bool writeLatticeText(std::FILE* file, std::uint32_t width, std::uint32_t height, Lattice cells)
{
    char header[64];
    const int headerLength = std::snprintf(header, sizeof header, "W = %lu, H = %lu\r\n",
                                           static_cast<unsigned long>(width),
                                           static_cast<unsigned long>(height));
    if (!writeAll(file, header, static_cast<std::size_t>(headerLength)))
        return false;
    std::vector<char> line(std::size_t(width) * 2 + 2);
    for (std::uint32_t j = height; j-- > 0;) {
        char* out = line.data();
        for (std::uint32_t i = 0; i < width; ++i) {
            *out++ = cells[i][j] ? '1' : '0';
            *out++ = ' ';
        }
        *out++ = '\r';
        *out++ = '\n';
        if (!writeAll(file, line.data(), line.size()))
            return false;
    }
    return true;
}

bool writeLatticeFile(const char* path, std::uint32_t width, std::uint32_t height, Lattice cells)
{
    PendingFile file(path);
    return file.isOpen() && writeLatticeText(file.stream(), width, height, cells) && file.commit();
}

ReadResult readLatticeFile(std::istream& stream, Lattice& cells, std::uint32_t& width, std::uint32_t& height)
{
    GuardedBuffer in(stream.rdbuf());
    std::string line;
    const bool valuesFollow = readHeaderLine(in, line);

    std::int64_t fileWidth = width;
    std::int64_t fileHeight = height;
    parseHeader(line, fileWidth, fileHeight);
    if (!resizeLattice(cells, width, height, fileWidth, fileHeight))
        return ReadResult::SizeRefused;
    if (!valuesFollow)
        return in.failed() ? ReadResult::ReadFailed : ReadResult::Read;

    std::uint32_t i = 0;
    std::uint32_t j = 0;
    bool nonzero = false;
    while (extractValue(in, nonzero)) {
        if (i >= width) {
            i = 0;
            ++j;
        }
        if (j >= height)
            break;
        cells[i][height - 1 - j] = nonzero ? 1 : 0;
        ++i;
    }
    return in.failed() ? ReadResult::ReadFailed : ReadResult::Read;
}
