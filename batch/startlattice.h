#pragma once
#include <string>

#include "model/ownedlattice.h"

// Reads the ".spn" file at path into a 20 x 20 lattice of zeros, the one the
// desktop program starts with, exactly as its open command does (a header of
// another size replaces the lattice). False, with a one-line error, when the
// file cannot be opened or read, or its header's size is outside the lattice bounds.
// Touches nothing but its arguments, so runs may read files side by side.
bool readStartLattice(const std::string& path, OwnedLattice& lattice, std::string& error);
