/*
 * Lays the lattice out in the client area, maps pixels back to cells and draws frames. The
 * geometry from computeGridGeometry is shared by drawing and by click mapping through
 * cellAlongAxis. drawSceneWith draws the overlay in its own projection, then sets a pixel
 * projection on the model-view matrix that drawRasterText leaves current, so the lattice is drawn
 * in pixels.
 */
#include "display/latticeview.h"

#include <GL/gl.h>

#include <cstdio>

#include "display/fontmanager.h"
#include "display/latticepicture.h"

GridGeometry computeGridGeometry(std::uint32_t clientWidth, std::uint32_t clientHeight,
                                 std::uint32_t columns, std::uint32_t rows, bool fillWindow)
{
    GridGeometry grid;
    // For a client 800 wide with 40 columns: margin 40, area 720, slots of 18 pixels; with more
    // columns than area pixels the slot comes out 0.
    grid.marginX = clientWidth / 20;
    grid.marginY = clientHeight / 20;
    grid.areaWidth = clientWidth - 2 * grid.marginX;
    grid.areaHeight = clientHeight - 2 * grid.marginY;
    grid.cellWidth = grid.areaWidth / columns;
    grid.cellHeight = grid.areaHeight / rows;
    // Only the window-filling view divides evenly, and only on an axis whose slot is under
    // kLeastLinedCell.
    grid.evenAcross = fillWindow && grid.cellWidth < kLeastLinedCell;
    grid.evenUp = fillWindow && grid.cellHeight < kLeastLinedCell;
    return grid;
}

bool cellAlongAxis(std::uint32_t offset, std::uint32_t slot, std::uint32_t area, std::uint32_t cells, bool even,
                   std::uint32_t& cell)
{
    if (slot > 0 && !even) {
        // Offset 40 in slots of 18 gives cell 2; the area is not consulted here.
        cell = offset / slot;
        return true;
    }
    if (offset >= area)
        return false;
    // Evenly: the last cell whose first pixel, k * area / n, is at or before
    // the offset. With more cells than pixels: the cell under the pixel's start.
    const std::uint64_t shown = cells <= area ? ((std::uint64_t{offset} + 1) * cells - 1) / area
                                              : std::uint64_t{offset} * cells / area;
    cell = static_cast<std::uint32_t>(shown);
    return true;
}

void drawScene(const Scene& scene) { drawSceneWith(scene, drawGrid); }

void drawSceneWith(const Scene& scene, void (*drawCells)(const Scene& scene))
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    // The longest overlay, both values at the int32 minimum, is 30 characters and a terminator.
    char overlay[32];
    std::snprintf(overlay, sizeof overlay, "i: %d, j: %d", static_cast<int>(scene.lastCellI),
                  static_cast<int>(scene.lastCellJ));
    drawRasterText(scene.fontBase, overlay, 20, 5, static_cast<int>(scene.clientWidth),
                   static_cast<int>(scene.clientHeight));
    // Applied to the identity loaded above, so a unit is a pixel from the lower left corner.
    glOrtho(0, static_cast<double>(scene.clientWidth), 0, static_cast<double>(scene.clientHeight), -1, 1);
    drawCells(scene);
    glFlush();
}

void drawGrid(const Scene& scene)
{
    drawLatticePicture(scene.cells, scene.width, scene.height,
                       computeGridGeometry(scene.clientWidth, scene.clientHeight, scene.width, scene.height,
                                           scene.fillWindow));
}

void setViewport(std::uint32_t clientWidth, std::uint32_t clientHeight)
{
    glViewport(0, 0, static_cast<GLsizei>(clientWidth), static_cast<GLsizei>(clientHeight));
}

void setupPixelFormat(DeviceContext dc)
{
    platformSetPixelFormat(dc, PixelFormatRequest{});
}
