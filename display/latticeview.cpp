#include "display/latticeview.h"

#include <GL/gl.h>

#include <cstdio>

#include "display/fontmanager.h"

GridGeometry computeGridGeometry(std::uint32_t clientWidth, std::uint32_t clientHeight,
                                 std::uint32_t columns, std::uint32_t rows)
{
    GridGeometry grid;
    grid.marginX = clientWidth / 20;
    grid.marginY = clientHeight / 20;
    grid.cellWidth = (clientWidth - 2 * grid.marginX) / columns;
    grid.cellHeight = (clientHeight - 2 * grid.marginY) / rows;
    return grid;
}

void drawScene(const Scene& scene)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    char overlay[32];
    std::snprintf(overlay, sizeof overlay, "i: %d, j: %d", static_cast<int>(scene.lastCellI),
                  static_cast<int>(scene.lastCellJ));
    drawRasterText(scene.fontBase, overlay, 20, 5, static_cast<int>(scene.clientWidth),
                   static_cast<int>(scene.clientHeight));
    glOrtho(0, static_cast<double>(scene.clientWidth), 0, static_cast<double>(scene.clientHeight), -1, 1);
    drawGrid(scene);
    glFlush();
}

void drawGrid(const Scene& scene)
{
    const GridGeometry grid =
        computeGridGeometry(scene.clientWidth, scene.clientHeight, scene.width, scene.height);
    // Each rectangle is its slot inset by a pixel; the 32-bit corners are
    // taken as signed, so an empty slot gives a reversed rectangle, not a huge one.
    const auto corner = [](std::uint32_t margin, std::uint32_t index, std::uint32_t size, int inset) {
        return static_cast<GLfloat>(static_cast<std::int32_t>(margin + index * size + inset));
    };
    for (std::uint32_t i = 0; i < scene.width; ++i) {
        const std::uint8_t* column = scene.cells[i];
        const GLfloat x1 = corner(grid.marginX, i, grid.cellWidth, 1);
        const GLfloat x2 = corner(grid.marginX, i + 1, grid.cellWidth, -1);
        for (std::uint32_t j = 0; j < scene.height; ++j) {
            if (column[j])
                glColor3f(1, 0, 0);
            else
                glColor3f(0, 0, 1);
            glRectf(x1, corner(grid.marginY, j, grid.cellHeight, 1), x2,
                    corner(grid.marginY, j + 1, grid.cellHeight, -1));
        }
    }
}

void setViewport(std::uint32_t clientWidth, std::uint32_t clientHeight)
{
    glViewport(0, 0, static_cast<GLsizei>(clientWidth), static_cast<GLsizei>(clientHeight));
}

void setupPixelFormat(DeviceContext dc)
{
    platformSetPixelFormat(dc, PixelFormatRequest{});
}
