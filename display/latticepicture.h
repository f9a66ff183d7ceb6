#pragma once
#include <cstdint>

#include "display/latticeview.h"
#include "model/lattice.h"

// Draws the lattice into the grid of the current GL context, one unit a pixel
// from the lower left corner of the client area: each cell fills its slot,
// inset by a pixel on the axes where the slot is 3 pixels or more, so black
// lines part the cells; slots of 1 or 2 pixels are filled whole; with more
// cells than pixels each pixel of the area between the margins shows the
// cell under it; an axis the grid divides evenly has no lines. Leaves the GL state as it found it, but for the colour.
void drawLatticePicture(Lattice cells, std::uint32_t columns, std::uint32_t rows, const GridGeometry& grid);
// The next picture sends every texel again, as if the texture held none; the
// benchmark's baseline of a whole upload every frame.
void forgetLatticePicture();
// The context that held the texture is gone: the next picture makes its own
// in the current context and fills it whole.
void forgetLatticeTexture();
