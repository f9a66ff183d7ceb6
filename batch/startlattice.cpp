#include "batch/startlattice.h"

#include <filesystem>
#include <fstream>

#include "files/latticefile.h"

bool readStartLattice(const std::string& path, OwnedLattice& lattice, std::string& error)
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
    lattice = OwnedLattice(kStartLatticeSide, kStartLatticeSide);
    if (!lattice.cells) {
        error = "out of memory";
        return false;
    }
    const ReadResult result = readLatticeFile(file, lattice.cells, lattice.width, lattice.height);
    if (result == ReadResult::ReadFailed) {
        error = "cannot read " + path;
        return false;
    }
    if (result == ReadResult::SizeRefused) {
        error = path + ": the lattice size in its header is outside the bounds (1 to " +
                std::to_string(kMaxLatticeSide) + " a side, at most " + std::to_string(kMaxLatticeCells) +
                " cells)";
        return false;
    }
    return true;
}
