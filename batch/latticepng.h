#pragma once
#include <cstdint>
#include <string>

#include "files/pendingfile.h"
#include "model/bitlattice.h"
#include "model/lattice.h"

// How a lattice is drawn: `pixels` x `pixels` pixels a cell, or, with
// `cells` above 1, one pixel for a block of `cells` x `cells` cells (a
// smaller block at the right-hand and bottom sides), coloured between blue
// and red by the share of its cells holding 1.
struct PngScale {
    PngScale(std::uint32_t pixelsPerCell = 1, std::uint32_t cellsPerPixel = 1)
        : pixels(pixelsPerCell), cells(cellsPerPixel)
    {
    }
    // As --png-scale writes it: "K", or "1/K".
    std::string text() const;
    std::uint32_t pixels;
    std::uint32_t cells;
};

// Whether a lattice of this size drawn at that scale makes a picture that
// can be written: at most 1,000,000 pixels a side (libpng's limit) and 2^28
// pixels in all.
bool latticePngSizeAllowed(std::uint32_t width, std::uint32_t height, PngScale scale);

// Writes the lattice as a PNG picture to path at the scale, opinion 1 red
// (255, 0, 0) and 0 blue (0, 0, 255), a block of cells drawn shrunk
// (255 s, 0, 255 (1 - s)) rounded for its share s of ones; row 0 at the
// bottom as on screen. The file takes the target's place only once it is
// whole. False, with a one-line reason, when it could not be written.
bool writeLatticePng(const std::string& path, Lattice cells, std::uint32_t width, std::uint32_t height,
                     PngScale scale, std::string& error);
// Writes the same picture into the pending file of path, for a caller that
// puts it in place itself; false, with a one-line reason, when it could not
// be written.
bool writeLatticePngTo(PendingFile& file, const std::string& path, Lattice cells, std::uint32_t width,
                       std::uint32_t height, PngScale scale, std::string& error);
// The same picture of a lattice of bits.
bool writeLatticePngTo(PendingFile& file, const std::string& path, const BitLattice& bits, PngScale scale,
                       std::string& error);
