#pragma once
#include <cstdint>

#include "model/lattice.h"
#include "platform/platform.h"

// Where the cells lie in the client area: margins of a twentieth of the
// client size, and cells as wide and high as the space between them allows.
// The window-filling view divides an axis whose cells would come out narrower
// than kLeastLinedCell pixels evenly over the whole area between the margins
// instead: cell k of n covers the pixels from k * area / n up to
// (k + 1) * area / n, without lines between the cells.
struct GridGeometry {
    std::uint32_t marginX;
    std::uint32_t marginY;
    std::uint32_t cellWidth;
    std::uint32_t cellHeight;
    // The pixels between the margins.
    std::uint32_t areaWidth;
    std::uint32_t areaHeight;
    // The axes divided evenly over their area.
    bool evenAcross = false;
    bool evenUp = false;
};
constexpr std::uint32_t kLeastLinedCell = 4;
GridGeometry computeGridGeometry(std::uint32_t clientWidth, std::uint32_t clientHeight,
                                 std::uint32_t columns, std::uint32_t rows, bool fillWindow);

// Along one axis of the grid: the cell shown at `offset` pixels from the
// grid's start (32-bit, so an offset before the start wraps around) among
// `cells` cells in slots of `slot` pixels, or divided evenly over the `area`
// pixels between the margins when `even` is set. A slot of 0 means more cells
// than pixels: each pixel of the area then shows the cell under its start.
// On an even axis, or one with a slot of 0, an offset off the area gives no
// cell (false).
bool cellAlongAxis(std::uint32_t offset, std::uint32_t slot, std::uint32_t area, std::uint32_t cells, bool even,
                   std::uint32_t& cell);

// What a frame shows, and where: the lattice, the last clicked cell for the
// overlay, the client area's size in pixels, the raster font's base, and
// whether the lattice fills the area between the margins.
struct Scene {
    Lattice cells;
    std::uint32_t width;
    std::uint32_t height;
    std::int32_t lastCellI;
    std::int32_t lastCellJ;
    std::uint32_t clientWidth;
    std::uint32_t clientHeight;
    std::uint32_t fontBase;
    bool fillWindow;
};

// One whole frame into the back buffer: black background, the overlay with
// the last clicked cell, and the lattice, 1 red and 0 blue.
void drawScene(const Scene& scene);
// The frame of drawScene with the lattice drawn by `drawCells` in place of
// drawGrid, in the same coordinates; the benchmark compares ways of drawing.
void drawSceneWith(const Scene& scene, void (*drawCells)(const Scene& scene));
void drawGrid(const Scene& scene);

// Makes the whole client area the viewport, so that a frame fills the window
// at any size and lands where clicks are mapped.
void setViewport(std::uint32_t clientWidth, std::uint32_t clientHeight);

// Asks for an RGBA, double-buffered OpenGL surface with a 16-bit depth buffer.
void setupPixelFormat(DeviceContext dc);
