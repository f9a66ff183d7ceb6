// Feeds arbitrary bytes to the lattice-file reader, as the open command
// would hand it a file, and checks that the lattice stays sound: a size
// within the bounds, and every cell 0 or 1.
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <streambuf>

#include "../lattice_helpers.h"
#include "files/latticefile.h"

namespace {

// The fuzzer's bytes as a stream, read in place.
class ByteStream : public std::streambuf {
public:
    ByteStream(const std::uint8_t* data, std::size_t size)
    {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    OwnedLattice lattice(kStartLatticeSide, kStartLatticeSide);
    ByteStream bytes(data, size);
    std::istream stream(&bytes);
    readLatticeFile(stream, lattice.cells, lattice.width, lattice.height);
    if (!latticeIsSound(lattice.cells, lattice.width, lattice.height))
        std::abort();
    return 0;
}
