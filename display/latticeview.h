#pragma once
#include <cstdint>

#include "model/lattice.h"
#include "platform/platform.h"

// Where the cells lie in the client area: margins of a twentieth of the
// client size, and cells as wide and high as the space between them allows.
struct GridGeometry {
    std::uint32_t marginX;
    std::uint32_t marginY;
    std::uint32_t cellWidth;
    std::uint32_t cellHeight;
};
GridGeometry computeGridGeometry(std::uint32_t clientWidth, std::uint32_t clientHeight,
                                 std::uint32_t columns, std::uint32_t rows);

// What a frame shows, and where: the lattice, the last clicked cell for the
// overlay, the client area's size in pixels and the raster font's base.
struct Scene {
    Lattice cells;
    std::uint32_t width;
    std::uint32_t height;
    std::int32_t lastCellI;
    std::int32_t lastCellJ;
    std::uint32_t clientWidth;
    std::uint32_t clientHeight;
    std::uint32_t fontBase;
};

// One whole frame into the back buffer: black background, the overlay with
// the last clicked cell, and the lattice, 1 red and 0 blue.
void drawScene(const Scene& scene);
void drawGrid(const Scene& scene);

// Makes the whole client area the viewport, so that a frame fills the window
// at any size and lands where clicks are mapped.
void setViewport(std::uint32_t clientWidth, std::uint32_t clientHeight);

// Asks for an RGBA, double-buffered OpenGL surface with a 16-bit depth buffer.
void setupPixelFormat(DeviceContext dc);
