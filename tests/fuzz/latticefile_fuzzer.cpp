// Feeds arbitrary bytes to the lattice-file reader, as the open command
// would hand it a file, and checks that the lattice stays sound: a size
// within the bounds, and every cell 0 or 1.
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <streambuf>

#include "files/latticefile.h"
#include "model/simulationstate.h"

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

bool latticeIsSound()
{
    if (!state.cells || !latticeSizeAllowed(state.width, state.height))
        return false;
    for (std::uint32_t i = 0; i < state.width; ++i)
        for (std::uint32_t j = 0; j < state.height; ++j)
            if (state.cells[i][j] > 1)
                return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    destroyLattice(state.cells);
    state = SimulationState{};
    state.cells = createLattice(state.width, state.height, 0);

    ByteStream bytes(data, size);
    std::istream stream(&bytes);
    readLatticeFile(stream);
    if (!latticeIsSound())
        std::abort();
    return 0;
}
