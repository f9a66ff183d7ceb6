#include "batch/startlattice.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "batch/latticecheck.h"
#include "files/latticefile.h"

bool readStartText(const std::string& path, std::string& text, std::string& error,
                   std::optional<BitLattice>* bits)
{
    // A folder opens as a stream too, though no byte of it can be read.
    std::error_code ignored;
    std::ifstream file;
    if (!std::filesystem::is_directory(path, ignored))
        file.open(path, std::ios::binary);
    if (!file.is_open()) {
        error = "cannot open " + path;
        return false;
    }
    // Checked as it is read, once, so a pipe works as well as a file and no
    // more is kept than its values. A read error comes out of the stream's
    // buffer as an exception.
    try {
        if (!checkLatticeText(file, error, &text, bits)) {
            error = path + ": " + error;
            return false;
        }
    } catch (const std::ios_base::failure&) {
        error = "cannot read " + path;
        return false;
    } catch (const std::bad_alloc&) {
        error = "out of memory for the lattice of " + path;
        return false;
    }
    return true;
}

std::string textOfBits(const BitLattice& bits)
{
    std::string text = std::to_string(bits.width()) + " " + std::to_string(bits.height()) + "\n";
    text.append(reinterpret_cast<const char*>(bits.words()), bits.wordCount() * sizeof(std::uint64_t));
    return text;
}

bool bitsOfText(const std::string& text, std::optional<BitLattice>& bits)
{
    unsigned long width = 0;
    unsigned long height = 0;
    int length = 0;
    if (std::sscanf(text.c_str(), "%lu %lu\n%n", &width, &height, &length) != 2 || length == 0 ||
        text.size() - std::size_t(length) != BitLattice::bytesFor(std::uint32_t(width), std::uint32_t(height)))
        return false;
    bits.emplace(std::uint32_t(width), std::uint32_t(height));
    std::memcpy(bits->words(), text.data() + length, text.size() - std::size_t(length));
    return true;
}

bool startLatticeOfText(const std::string& text, const std::string& path, OwnedLattice& lattice,
                        std::string& error)
{
    lattice = OwnedLattice(kStartLatticeSide, kStartLatticeSide);
    std::istringstream values(text);
    if (!lattice.cells ||
        readLatticeFile(values, lattice.cells, lattice.width, lattice.height) == ReadResult::SizeRefused) {
        error = "out of memory for the lattice of " + path;
        return false;
    }
    return true;
}

