#pragma once
#include <optional>
#include <string>

#include "model/bitlattice.h"

#include "model/ownedlattice.h"

// Reads the ".spn" file at path, but only a whole lattice file (see
// checkLatticeText): a tolerant reading of a wrong file would start a study
// from a lattice nobody meant. The file is checked as it is read and kept as
// its header and values, a text that can be handed to other processes. False,
// with a one-line error that names the file, otherwise (also when it cannot
// be opened or read). With `bits` it takes a lattice of up to kMaxBatchCells
// cells, one above kMaxLatticeCells read straight into *bits and no text.
bool readStartText(const std::string& path, std::string& text, std::string& error,
                   std::optional<BitLattice>* bits = nullptr);

// A lattice of bits as a text to hand to other processes (its size, then its
// words as they lie in memory), and the lattice of such a text; false when
// the text is not one.
std::string textOfBits(const BitLattice& bits);
bool bitsOfText(const std::string& text, std::optional<BitLattice>& bits);

// The lattice of that text, read as the desktop program's open command reads
// a file; false, with a one-line error naming path, when there is no memory
// for it. Touches nothing but its arguments, so runs may read side by side.
bool startLatticeOfText(const std::string& text, const std::string& path, OwnedLattice& lattice,
                        std::string& error);
