#pragma once
#include <cstdint>
#include <cstdio>
#include <istream>

#include "model/bitlattice.h"
#include "model/lattice.h"

// Writes the ".spn" text of a W x H lattice to path: the header line
// "W = <W>, H = <H>", then the rows from the top down, each cell as "0 " or
// "1 ", every line ended by CR LF. The bytes go to a new file beside the
// target that replaces it only once all of them are on disk, so a failure
// leaves an existing file as it was. False when the file could not be written.
bool writeLatticeFile(const char* path, std::uint32_t width, std::uint32_t height, Lattice cells);
// Writes the same text to an open file, for a caller that puts it in place
// itself; false when a write failed.
bool writeLatticeText(std::FILE* file, std::uint32_t width, std::uint32_t height, Lattice cells);
// The same text of a lattice of bits, byte for byte.
bool writeLatticeText(std::FILE* file, const BitLattice& bits);

enum class ReadResult { Read, SizeRefused, ReadFailed };

// Reads a ".spn" stream into the lattice: the header may change the size
// (the lattice is then replaced by zeros, as resizeLattice does), then the
// values fill the cells from the top row down. A header size outside the
// lattice bounds, or one that cannot be allocated, changes nothing, reads no
// value and returns SizeRefused. When the stream cannot be read (a folder,
// an I/O error), reading stops there as at the end of the data, what was
// read is kept, and the result is ReadFailed; no exception of the stream's
// buffer escapes.
ReadResult readLatticeFile(std::istream& stream, Lattice& cells, std::uint32_t& width, std::uint32_t& height);
