#pragma once
#include <cstdint>
#include <istream>
#include <optional>
#include <string>

#include "model/bitlattice.h"
#include "model/lattice.h"

// The most cells of a lattice the batch runner takes: above kMaxLatticeCells
// (the desktop program's limit) it holds the lattice as bits alone.
constexpr std::uint64_t kMaxBatchCells = std::uint64_t(1) << 32;

// Why a width x height lattice is outside the bounds, in a few words (a side
// below 1 or above the largest, or more cells than the most); empty when it
// is within them.
std::string latticeSizeFault(std::int64_t width, std::int64_t height,
                             std::uint64_t mostCells = std::uint64_t(kMaxLatticeCells));

// Checks that a stream holds a whole lattice file, as the batch runner asks
// of its --input: a first line "W = <w>, H = <h>" (any run of white space
// where it has a space, a CR LF or LF line end), a size within the lattice
// bounds, then exactly W x H values, each 0 or 1, separated by white space.
// False, with a one-line reason that says where (line and value), otherwise.
// The desktop program's open command stays as tolerant as it is.
//
// The stream is read once, as far as it needs to be: a value longer than any
// value is refused as soon as it is, so a file of zeros (/dev/zero, a sparse
// file) is refused after its first bytes. When `normalized` is given it gets
// the file as the header and its values, one space between two, which reads
// as the same lattice and is never longer than twice its cells.
//
// When `bits` is given the lattice may have up to kMaxBatchCells cells, and
// one of more than kMaxLatticeCells goes into *bits as it is read, not into
// normalized; false, with the reason, when there is no memory for it.
bool checkLatticeText(std::istream& stream, std::string& error, std::string* normalized = nullptr,
                      std::optional<BitLattice>* bits = nullptr);
