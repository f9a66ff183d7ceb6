/*
 * Turns a RunCheckpoint into the bytes of a checkpoint file and back. encodeCheckpoint writes the
 * fields with a LittleEndianWriter, then wraps them in the tag, the format version, their length
 * and a CRC-32 of everything before the CRC. decodeCheckpoint checks tag, version, length and CRC
 * in that order, each with its own message, and only then reads the fields with a
 * LittleEndianReader. That reader's failure sticks, so the field reads need no checks between
 * them. The generatorBytes and setGenerator pairs turn each generator's state into the byte vector
 * that the checkpoint carries as one block, and back.
 */
#include "batch/checkpoint.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// With the 4-byte version and the 8-byte length, the head is 20 bytes, so F bytes of fields make a
// file of 20 + F + 4 bytes.
constexpr char kTag[8] = {'V', 'E', 'L', 'L', 'C', 'K', 'P', 'T'};
// Tag, version and length before the fields; the CRC after them.
constexpr std::size_t kHeadBytes = sizeof kTag + 4 + 8;
constexpr std::size_t kCrcBytes = 4;

class LittleEndianWriter {
public:
    // Appends the lowest `bytes` bytes of value, lowest first; higher bytes are dropped, so a size
    // written with 4 bytes keeps only its low 32 bits.
    void number(std::uint64_t value, int bytes)
    {
        for (int k = 0; k < bytes; ++k)
            text_.push_back(static_cast<char>(value >> (8 * k)));
    }
    // A block is its size as 8 bytes followed by the raw bytes, so an empty block is 8 zero bytes.
    void block(const void* data, std::size_t size)
    {
        number(size, 8);
        text_.append(static_cast<const char*>(data), size);
    }
    std::string& text() { return text_; }

private:
    std::string text_;
};

// Reads fields from bytes [at, end); every read fails once one has.
class LittleEndianReader {
public:
    LittleEndianReader(const std::string& bytes, std::size_t at, std::size_t end) : bytes_(bytes), at_(at), end_(end)
    {
    }
    // Reads `bytes` bytes, lowest first: 01 02 00 00 gives 513. The default width is the type's
    // own, so each field's C++ type must have the width the encoder wrote for it. Too few bytes
    // left fails the reader.
    template <class Number>
    bool number(Number& value, int bytes = sizeof(Number))
    {
        if (!ok_ || end_ - at_ < std::size_t(bytes))
            return ok_ = false;
        std::uint64_t read = 0;
        for (int k = bytes - 1; k >= 0; --k)
            read = read << 8 | static_cast<unsigned char>(bytes_[at_ + std::size_t(k)]);
        at_ += std::size_t(bytes);
        value = static_cast<Number>(read);
        return true;
    }
    // The size is checked against what is left before anything is copied, so a damaged size fails
    // the read instead of reading past end or allocating that much.
    template <class Bytes>
    bool block(Bytes& value)
    {
        std::uint64_t size = 0;
        if (!number(size) || end_ - at_ < size)
            return ok_ = false;
        value.assign(bytes_.begin() + std::ptrdiff_t(at_), bytes_.begin() + std::ptrdiff_t(at_ + size));
        at_ += size;
        return true;
    }
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    // True only when no read failed and every byte up to end was used.
    bool atEnd() const { return ok_ && at_ == end_; }

private:
    const std::string& bytes_;
    std::size_t at_;
    std::size_t end_;
    bool ok_ = true;
};

// CRC-32 of the first `size` bytes, started from zlib's initial value.
std::uint32_t crcOf(const std::string& bytes, std::size_t size)
{
    return static_cast<std::uint32_t>(
        crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(size)));
}

}  // namespace

// The fields are written in a fixed order and with fixed widths, and decodeCheckpoint reads them
// back in the same order; changing one side without the other makes existing files read wrongly.
std::string encodeCheckpoint(const RunCheckpoint& checkpoint)
{
    LittleEndianWriter fields;
    fields.number(checkpoint.options.size(), 4);
    for (const GivenOption& option : checkpoint.options) {
        fields.block(option.name.data(), option.name.size());
        fields.number(option.values.size(), 4);
        for (const std::string& value : option.values)
            fields.block(value.data(), value.size());
    }
    fields.number(checkpoint.step, 8);
    fields.block(checkpoint.generator.data(), checkpoint.generator.size());
    fields.number(checkpoint.width, 4);
    fields.number(checkpoint.height, 4);
    fields.block(checkpoint.cells.data(), checkpoint.cells.size());
    fields.block(checkpoint.observables.data(), checkpoint.observables.size());
    fields.number(checkpoint.csvBytes, 8);
    fields.number(checkpoint.frames, 8);
    fields.number(checkpoint.cycleMark.cells.size(), 8);
    for (const std::uint64_t word : checkpoint.cycleMark.cells)
        fields.number(word, 8);
    fields.block(checkpoint.cycleMark.generator.data(), checkpoint.cycleMark.generator.size());

    // The length counts the fields only; the CRC, appended last, covers the tag, version, length
    // and fields.
    LittleEndianWriter file;
    file.text().assign(kTag, sizeof kTag);
    file.number(kCheckpointVersion, 4);
    file.number(fields.text().size(), 8);
    file.text() += fields.text();
    file.number(crcOf(file.text(), file.text().size()), 4);
    return std::move(file.text());
}

bool decodeCheckpoint(const std::string& bytes, const std::string& name, RunCheckpoint& checkpoint,
                      std::string& error)
{
    // The tag is checked first so that a file of another kind gets its own message rather than a
    // version or length complaint.
    if (bytes.size() < sizeof kTag || bytes.compare(0, sizeof kTag, kTag, sizeof kTag) != 0) {
        error = name + " is not a checkpoint of vellomar-batch";
        return false;
    }
    // This reader ends at min(size, 20), so in a file shorter than the head the length read below
    // fails, and the subtraction after it is never reached with a size under 20.
    LittleEndianReader head(bytes, sizeof kTag, std::min(bytes.size(), kHeadBytes));
    std::uint32_t version = 0;
    std::uint64_t length = 0;
    // A version that cannot be read falls through to the length check and is reported as damage.
    if (head.number(version) && version != kCheckpointVersion) {
        error = name + " is a checkpoint of format " + std::to_string(version) + "; this program reads format " +
                std::to_string(kCheckpointVersion);
        return false;
    }
    const std::string damaged = name + " is cut short or damaged";
    // A 100-byte file must declare 100 - 20 - 4 = 76 bytes of fields.
    if (!head.number(length) || bytes.size() - kHeadBytes < kCrcBytes || length != bytes.size() - kHeadBytes - kCrcBytes) {
        error = damaged + " (its length does not match)";
        return false;
    }
    std::uint32_t crc = 0;
    LittleEndianReader tail(bytes, bytes.size() - kCrcBytes, bytes.size());
    if (!tail.number(crc) || crc != crcOf(bytes, bytes.size() - kCrcBytes)) {
        error = damaged + " (its checksum does not match)";
        return false;
    }
    // Fields go into a local copy first, so on failure the caller's checkpoint is left unchanged.
    RunCheckpoint read;
    LittleEndianReader fields(bytes, kHeadBytes, bytes.size() - kCrcBytes);
    std::uint32_t count = 0;
    fields.number(count);
    // The ok() check stops a damaged count from looping on after the first failed read.
    for (std::uint32_t k = 0; k < count && fields.ok(); ++k) {
        GivenOption option;
        std::uint32_t values = 0;
        fields.block(option.name);
        fields.number(values);
        for (std::uint32_t v = 0; v < values && fields.ok(); ++v)
            fields.block(option.values.emplace_back());
        read.options.push_back(std::move(option));
    }
    fields.number(read.step);
    fields.block(read.generator);
    fields.number(read.width);
    fields.number(read.height);
    fields.block(read.cells);
    fields.block(read.observables);
    fields.number(read.csvBytes);
    fields.number(read.frames);
    std::uint64_t markWords = 0;
    // Each word takes 8 bytes: a count beyond what is left is damage, not a size to allocate.
    if (fields.number(markWords) && markWords <= bytes.size() / 8)
        read.cycleMark.cells.resize(markWords);
    else
        fields.fail();
    for (std::uint64_t& word : read.cycleMark.cells)
        fields.number(word);
    fields.block(read.cycleMark.generator);
    // width * height is taken in 64 bits, so 70000 x 70000 cannot wrap; an empty grid, or any cell
    // other than 0 or 1, counts as damage.
    bool cellsValid = read.cells.size() == std::uint64_t(read.width) * read.height && !read.cells.empty();
    for (const std::uint8_t cell : read.cells)
        cellsValid = cellsValid && cell <= 1;
    // atEnd also rejects bytes left over between the last field and the CRC.
    if (!fields.atEnd() || !cellsValid) {
        error = damaged + " (its fields do not fit together)";
        return false;
    }
    checkpoint = std::move(read);
    return true;
}

bool readCheckpoint(const std::string& path, RunCheckpoint& checkpoint, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    // The whole file is read before the check. Reading to end of file sets failbit, so only bad()
    // marks a read error. A file that did not open gives empty bytes and fails is_open.
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.is_open() || file.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return decodeCheckpoint(bytes, path, checkpoint, error);
}

std::vector<std::uint8_t> generatorBytes(const OriginalGenerator& generator)
{
    LittleEndianWriter writer;
    writer.number(generator.state, 4);
    return {writer.text().begin(), writer.text().end()};
}

std::vector<std::uint8_t> generatorBytes(const Pcg64Generator& generator)
{
    // Writes the state, then the increment, each 128-bit value as its low 64 bits and then its
    // high 64 bits: 32 bytes in all.
    Pcg64Generator::Engine engine = generator.engine();
    LittleEndianWriter writer;
    for (const Pcg64Generator::Engine::State value : {engine.state(), engine.increment()}) {
        writer.number(static_cast<std::uint64_t>(value), 8);
        writer.number(static_cast<std::uint64_t>(value >> 64), 8);
    }
    return {writer.text().begin(), writer.text().end()};
}

bool setGenerator(OriginalGenerator& generator, const std::vector<std::uint8_t>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    LittleEndianReader reader(text, 0, text.size());
    std::uint32_t state = 0;
    // Exactly 4 bytes are accepted, and the generator is set only after that check.
    if (!reader.number(state) || !reader.atEnd())
        return false;
    generator.state = state;
    return true;
}

bool setGenerator(Pcg64Generator& generator, const std::vector<std::uint8_t>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    LittleEndianReader reader(text, 0, text.size());
    std::uint64_t halves[4] = {};
    // A short input fails every later read, which atEnd then reports.
    for (std::uint64_t& half : halves)
        reader.number(half);
    // The increment of a pcg64 stream is always odd.
    if (!reader.atEnd() || (halves[2] & 1) == 0)
        return false;
    using State = Pcg64Generator::Engine::State;
    // halves[2] and halves[3] are the increment's low and high words; shifting right by one gives
    // the stream number that set_stream takes.
    generator.engine().set_stream((State(halves[3]) << 64 | halves[2]) >> 1);
    generator.engine().state() = State(halves[1]) << 64 | halves[0];
    return true;
}
