#include "batch/startlattice.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "batch/latticecheck.h"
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
    // Read once and looked at twice, so a pipe works as well as a file. A
    // read error comes out of the stream's buffer as an exception.
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        error = "cannot read " + path;
        return false;
    }
    std::istringstream checked(text);
    if (!checkLatticeText(checked, error)) {
        error = path + ": " + error;
        return false;
    }
    lattice = OwnedLattice(kStartLatticeSide, kStartLatticeSide);
    std::istringstream values(text);
    if (!lattice.cells ||
        readLatticeFile(values, lattice.cells, lattice.width, lattice.height) == ReadResult::SizeRefused) {
        error = "out of memory for the lattice of " + path;
        return false;
    }
    return true;
}
