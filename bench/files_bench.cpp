// The ".spn" writer and reader on a 4096 x 4096 lattice filled at random, in
// megabytes of text per second: writing to a temporary file, reading from
// one (both mostly in the page cache). Beside them the ways they replaced:
// the writer going along each row across the columns, and the reader taking
// one character at a time from the stream's buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/comparisons.h"
#include "files/latticefile.h"
#include "model/ownedlattice.h"
#include "model/random.h"

namespace {

constexpr std::uint32_t kSide = 4096;

OwnedLattice& randomLattice()
{
    static OwnedLattice lattice = [] {
        OwnedLattice made(kSide, kSide);
        std::uint32_t generator = kGeneratorStart;
        randomFill(made.cells, kSide, kSide, 0.5f, generator);
        return made;
    }();
    return lattice;
}

std::string scratchPath() { return "/tmp/vellomar_files_bench_" + std::to_string(::getpid()) + ".spn"; }

void writeFiles(benchmark::State& run, bool (*write)(std::FILE*, std::uint32_t, std::uint32_t, Lattice))
{
    OwnedLattice& lattice = randomLattice();
    const std::string path = scratchPath();
    long bytes = 0;
    for (auto _ : run) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || !write(file, kSide, kSide, lattice.cells)) {
            run.SkipWithError("write failed");
            break;
        }
        bytes = std::ftell(file);
        std::fclose(file);
    }
    std::remove(path.c_str());
    run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations()) * bytes);
}

void readFiles(benchmark::State& run,
               ReadResult (*read)(std::istream&, Lattice&, std::uint32_t&, std::uint32_t&))
{
    const std::string path = scratchPath();
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        writeLatticeText(file, kSide, kSide, randomLattice().cells);
        std::fclose(file);
    }
    std::ifstream sized(path, std::ios::binary | std::ios::ate);
    const auto bytes = static_cast<std::int64_t>(sized.tellg());
    OwnedLattice lattice(1, 1);
    for (auto _ : run) {
        std::ifstream stream(path, std::ios::binary);
        if (read(stream, lattice.cells, lattice.width, lattice.height) != ReadResult::Read ||
            lattice.width != kSide) {
            run.SkipWithError("read failed");
            break;
        }
    }
    std::remove(path.c_str());
    run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations()) * bytes);
}

// The baseline writer: each row in turn, a cell from every column.
bool writeRowByRow(std::FILE* file, std::uint32_t width, std::uint32_t height, Lattice cells)
{
    char header[64];
    const int headerLength = std::snprintf(header, sizeof header, "W = %lu, H = %lu\r\n",
                                           static_cast<unsigned long>(width), static_cast<unsigned long>(height));
    if (std::fwrite(header, 1, static_cast<std::size_t>(headerLength), file) != std::size_t(headerLength))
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
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
            return false;
    }
    return true;
}

// A stream buffer that hands on another's characters one at a time and tells
// nothing of what it holds, so the reader takes them singly, as it once did.
class OneAtATime : public std::streambuf {
public:
    explicit OneAtATime(std::streambuf* in) : in_(in) {}

protected:
    int_type underflow() override { return in_->sgetc(); }
    int_type uflow() override { return in_->sbumpc(); }

private:
    std::streambuf* in_;
};

ReadResult readOneAtATime(std::istream& stream, Lattice& cells, std::uint32_t& width, std::uint32_t& height)
{
    OneAtATime single(stream.rdbuf());
    std::istream singly(&single);
    return readLatticeFile(singly, cells, width, height);
}

int registerFileBenchmarks()
{
    // The writer of a byte lattice, not the one of bits beside it.
    bool (*const writeBytes)(std::FILE*, std::uint32_t, std::uint32_t, Lattice) = writeLatticeText;
    benchmark::RegisterBenchmark(kSpnWriter, writeFiles, writeBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(kSpnRowWriter, writeFiles, writeRowByRow)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(kSpnReader, readFiles, readLatticeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark(kSpnSingleReader, readFiles, readOneAtATime)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return 0;
}

const int registered = registerFileBenchmarks();

}  // namespace
