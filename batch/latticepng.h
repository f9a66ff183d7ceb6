#pragma once
#include <cstdint>
#include <string>

#include "files/pendingfile.h"
#include "model/lattice.h"

// Whether a lattice of this size drawn at scale x scale pixels a cell makes
// a picture that can be written: at most 1,000,000 pixels a side (libpng's
// limit) and 2^28 pixels in all.
bool latticePngSizeAllowed(std::uint32_t width, std::uint32_t height, std::uint32_t scale);

// Writes the lattice as a PNG picture to path, scale x scale pixels a cell,
// opinion 1 red (255, 0, 0) and 0 blue (0, 0, 255), row 0 at the bottom as on
// screen. The file takes the target's place only once it is whole. False,
// with a one-line reason, when it could not be written.
bool writeLatticePng(const std::string& path, Lattice cells, std::uint32_t width, std::uint32_t height,
                     std::uint32_t scale, std::string& error);
// Writes the same picture into the pending file of path, for a caller that
// puts it in place itself; false, with a one-line reason, when it could not
// be written.
bool writeLatticePngTo(PendingFile& file, const std::string& path, Lattice cells, std::uint32_t width,
                       std::uint32_t height, std::uint32_t scale, std::string& error);
