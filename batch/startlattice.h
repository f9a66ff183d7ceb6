#pragma once
#include <string>

#include "batch/ownedlattice.h"

// Reads the ".spn" file at path into the 20 x 20 lattice of zeros the desktop
// program starts with, exactly as its open command does (a header of another
// size replaces the lattice). False, with a one-line error, when the file
// cannot be opened or its header's size is outside the lattice bounds.
// Goes through the process-wide simulation state, so it must not run beside
// anything else that uses it.
bool readStartLattice(const std::string& path, OwnedLattice& lattice, std::string& error);
