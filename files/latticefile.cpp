#include "files/latticefile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/pendingfile.h"
#include "text/textscan.h"

namespace {

constexpr std::size_t kHeaderLineLimit = 1023;
// Text lines run across the columns in which the cells lie: the writer and
// the reader turn between the two a tile of this many columns at a time.
constexpr std::uint32_t kTileColumns = 8;

bool writeAll(std::FILE* file, const char* data, std::size_t size)
{
    return std::fwrite(data, 1, size, file) == size;
}

// The stream's buffer read without its exceptions: a file buffer throws when
// the file cannot be read (a folder, an I/O error), and the reader then stops
// as at the end of the data, keeping what it has read. The characters are
// taken in runs of what the buffer already holds, so that the reader looks at
// them in its own memory; the buffer reads from the file, and may fail,
// exactly where a reader taking one character at a time would make it.
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::streambuf* in) : in_(in), failed_(in == nullptr) {}
    int sgetc()
    {
        return next_ != end_ || refill() ? Traits::to_int_type(*next_) : Traits::eof();
    }
    int sbumpc()
    {
        const int c = sgetc();
        if (c != Traits::eof())
            ++next_;
        return c;
    }
    int snextc() { return sbumpc() == Traits::eof() ? Traits::eof() : sgetc(); }
    bool failed() const { return failed_; }
    // The common case of a lattice file, a single digit with white space
    // after it, taken at once: the digit is read, the white space left.
    bool takeLoneDigit(bool& nonzero)
    {
        if (end_ - next_ < 2 || !isDigit(next_[0]) || !isSpace(static_cast<unsigned char>(next_[1])))
            return false;
        nonzero = *next_++ != '0';
        return true;
    }

private:
    using Traits = std::streambuf::traits_type;

    // Takes the next run of characters into the chunk; false at the end of
    // the data or at a failure.
    bool refill()
    {
        if (failed_)
            return false;
        try {
            // Reading the next character makes the buffer read from the file if it must.
            const int c = in_->sgetc();
            if (c == Traits::eof())
                return false;
            const std::streamsize held = std::min<std::streamsize>(in_->in_avail(), sizeof chunk_);
            const std::streamsize taken = held > 0 ? in_->sgetn(chunk_, held) : 0;
            if (taken > 0) {
                next_ = chunk_;
                end_ = chunk_ + taken;
                return true;
            }
            // A buffer that tells nothing of what it holds gives one character at a time.
            chunk_[0] = Traits::to_char_type(in_->sbumpc());
            next_ = chunk_;
            end_ = chunk_ + 1;
            return true;
        } catch (...) {
            failed_ = true;
            return false;
        }
    }

    std::streambuf* in_;
    bool failed_;
    char chunk_[65536];
    const char* next_ = chunk_;
    const char* end_ = chunk_;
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
    if (in.takeLoneDigit(nonzero))
        return true;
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

// The values of a file come a row at a time, top row first, but the cells
// lie in columns: a block of rows is gathered in reading order, then put into
// the columns, each along its length. Values must come in reading order.
class RowsIntoColumns {
public:
    RowsIntoColumns(Lattice cells, std::uint32_t width, std::uint32_t height)
        : cells_(cells), width_(width), height_(height),
          lines_(static_cast<std::uint32_t>(std::clamp<std::size_t>((std::size_t(1) << 20) / width, 1, 64))),
          values_(std::size_t(width) * std::min(lines_, height))
    {
    }
    // The value of column i of row j from the top.
    void put(std::uint32_t i, std::uint32_t j, bool nonzero)
    {
        if (j - firstLine_ >= lines_) {
            flush();
            firstLine_ = j;
        }
        const std::size_t at = std::size_t(j - firstLine_) * width_ + i;
        values_[at] = nonzero ? 1 : 0;
        filled_ = at + 1;
    }
    // Puts the values gathered so far into their cells.
    void flush()
    {
        // In tiles of a few columns, as the writer fills its lines.
        for (std::uint32_t tile = 0; tile < width_; tile += kTileColumns) {
            const std::uint32_t tileEnd = std::min(width_, tile + kTileColumns);
            for (std::size_t line = 0; line * width_ + tile < filled_; ++line) {
                const std::uint8_t* value = &values_[line * width_];
                const std::uint32_t end = static_cast<std::uint32_t>(
                    std::min<std::size_t>(tileEnd, filled_ - line * width_));
                for (std::uint32_t i = tile; i < end; ++i)
                    cells_[i][height_ - 1 - firstLine_ - line] = value[i];
            }
        }
        filled_ = 0;
    }

private:
    Lattice cells_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t lines_;
    std::vector<std::uint8_t> values_;
    std::uint32_t firstLine_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace

namespace {

// The header, then the lines in blocks of up to 64 from the top row down;
// fillDigits(block, lineLength, top, lines) puts the digit of each cell of
// rows top - 1 down to top - lines in place, line k of the block being row
// top - 1 - k. Blanks and line ends stay in place.
template <typename FillDigits>
bool writeLatticeLines(std::FILE* file, std::uint32_t width, std::uint32_t height, const FillDigits& fillDigits)
{
    char header[64];
    const int headerLength = std::snprintf(header, sizeof header, "W = %lu, H = %lu\r\n",
                                           static_cast<unsigned long>(width),
                                           static_cast<unsigned long>(height));
    if (!writeAll(file, header, static_cast<std::size_t>(headerLength)))
        return false;
    const std::size_t lineLength = std::size_t(width) * 2 + 2;
    const std::uint32_t blockLines =
        static_cast<std::uint32_t>(std::clamp<std::size_t>((std::size_t(1) << 20) / lineLength, 1, 64));
    std::vector<char> block(lineLength * std::min(height, blockLines), ' ');
    for (std::size_t end = lineLength; end <= block.size(); end += lineLength) {
        block[end - 2] = '\r';
        block[end - 1] = '\n';
    }
    for (std::uint32_t top = height; top > 0;) {
        const std::uint32_t lines = std::min(top, blockLines);
        fillDigits(block.data(), lineLength, top, lines);
        if (!writeAll(file, block.data(), lineLength * lines))
            return false;
        top -= lines;
    }
    return true;
}

}  // namespace

bool writeLatticeText(std::FILE* file, std::uint32_t width, std::uint32_t height, Lattice cells)
{
    // The lines go out top row first, but the cells lie in columns: a block
    // of lines is filled column by column, reading each column along its
    // length, in tiles of a few columns, so that both the columns read and
    // the lines written stay in the cache.
    return writeLatticeLines(file, width, height, [&](char* block, std::size_t lineLength, std::uint32_t top,
                                                       std::uint32_t lines) {
        for (std::uint32_t tile = 0; tile < width; tile += kTileColumns) {
            const std::uint32_t tileEnd = std::min(width, tile + kTileColumns);
            for (std::uint32_t k = 0; k < lines; ++k) {
                char* out = block + k * lineLength;
                for (std::uint32_t i = tile; i < tileEnd; ++i)
                    out[2 * i] = static_cast<char>('0' + std::min<std::uint8_t>(cells[i][top - 1 - k], 1));
            }
        }
    });
}

bool writeLatticeText(std::FILE* file, const BitLattice& bits)
{
    // A row's cells lie 64 to a word, one word in each band.
    const std::uint32_t width = bits.width();
    return writeLatticeLines(file, width, bits.height(), [&](char* block, std::size_t lineLength, std::uint32_t top,
                                                              std::uint32_t lines) {
        for (std::uint32_t band = 0; band < bits.bands(); ++band) {
            const std::uint64_t* bandWords = bits.words() + std::size_t(band) * bits.bandStride();
            const std::uint32_t first = band * 64;
            const std::uint32_t count = std::min<std::uint32_t>(width - first, 64);
            for (std::uint32_t k = 0; k < lines; ++k) {
                const std::uint64_t word = bandWords[top - 1 - k];
                char* out = block + k * lineLength + 2 * std::size_t(first);
                for (std::uint32_t b = 0; b < count; ++b)
                    out[2 * b] = static_cast<char>('0' + ((word >> b) & 1));
            }
        }
    });
}

bool writeLatticeFile(const char* path, std::uint32_t width, std::uint32_t height, Lattice cells)
{
    // The file's buffer holds the whole text, which then goes out in one
    // write when the file is committed: a file system in memory (the browser
    // page's) takes it in one piece instead of growing the file block by block.
    const std::size_t bufferSize = kHeaderLineLimit + (std::size_t(width) * 2 + 2) * height;
    const std::unique_ptr<char[]> buffer(new char[bufferSize]);
    PendingFile file(path);
    if (!file.isOpen())
        return false;
    std::setvbuf(file.stream(), buffer.get(), _IOFBF, bufferSize);
    return writeLatticeText(file.stream(), width, height, cells) && file.commit();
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

    RowsIntoColumns values(cells, width, height);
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
        values.put(i, j, nonzero);
        ++i;
    }
    values.flush();
    return in.failed() ? ReadResult::ReadFailed : ReadResult::Read;
}
