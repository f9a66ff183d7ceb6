#pragma once
#include <string>

#include "model/ownedlattice.h"

// Reads the ".spn" file at path, but only a whole lattice file (see
// checkLatticeText): a tolerant reading of a wrong file would start a study
// from a lattice nobody meant. The file is checked as it is read and kept as
// its header and values, a text that can be handed to other processes. False,
// with a one-line error that names the file, otherwise (also when it cannot
// be opened or read).
bool readStartText(const std::string& path, std::string& text, std::string& error);

// The lattice of that text, read as the desktop program's open command reads
// a file; false, with a one-line error naming path, when there is no memory
// for it. Touches nothing but its arguments, so runs may read side by side.
bool startLatticeOfText(const std::string& text, const std::string& path, OwnedLattice& lattice,
                        std::string& error);
