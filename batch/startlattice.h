#pragma once
#include <string>

#include "model/ownedlattice.h"

// Reads the ".spn" file at path as the desktop program's open command does,
// but only a whole lattice file (see checkLatticeText): a tolerant reading
// of a wrong file would start a study from a lattice nobody meant. False,
// with a one-line error that names the file, otherwise (also when it
// cannot be opened or read).
// Touches nothing but its arguments, so runs may read files side by side.
bool readStartLattice(const std::string& path, OwnedLattice& lattice, std::string& error);
