// The lattice in one draw call whatever its size. A few cells of 3 pixels and
// more on both axes are flat quads from one vertex array, each its slot inset
// by a pixel over the black background. Otherwise the lattice is one texture
// stretched over the grid by whole pixels with nearest sampling: a texel for
// each cell of 1 or 2 pixels, and a texel for each pixel where the cells are
// larger (so the texture holds the black lines at the edges of their slots)
// or smaller than a pixel. OpenGL 1.1 only, in power-of-two textures, and
// only what the browser's emulation of the legacy API has as well: textures,
// vertex and colour arrays, GL_QUADS.
#include "display/latticepicture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// How one axis is drawn: `samples` texels of `pixels` pixels each, texel k
// showing cell cellOf[k], or black when edge[k] is set.
struct AxisSampling {
    std::uint32_t samples = 0;
    std::uint32_t pixels = 0;
    std::vector<std::uint32_t> cellOf;
    std::vector<std::uint8_t> edge;
};

AxisSampling sampleAxis(std::uint32_t slot, std::uint32_t area, std::uint32_t cells, bool even)
{
    AxisSampling axis;
    const bool texelPerCell = !even && (slot == 1 || slot == 2);
    const bool lined = !even && slot >= 3;
    axis.pixels = texelPerCell ? slot : 1;
    axis.samples = texelPerCell ? cells : lined ? cells * slot : area;
    axis.cellOf.resize(axis.samples);
    axis.edge.resize(axis.samples);
    for (std::uint32_t k = 0; k < axis.samples; ++k) {
        // The texel shows what a click on its first pixel flips.
        const std::uint32_t offset = k * axis.pixels;
        cellAlongAxis(offset, slot, area, cells, even, axis.cellOf[k]);
        axis.edge[k] = lined && (offset % slot == 0 || offset % slot == slot - 1);
    }
    return axis;
}

GLsizei powerOfTwoAtLeast(std::uint32_t n)
{
    GLsizei power = 1;
    while (static_cast<std::uint32_t>(power) < n)
        power *= 2;
    return power;
}

std::uint32_t texelOf(std::uint8_t red, std::uint8_t blue)
{
    const std::uint8_t bytes[4] = {red, 0, blue, 255};
    std::uint32_t texel;
    std::memcpy(&texel, bytes, sizeof texel);
    return texel;
}

// The texture lives on from frame to frame, so that a frame neither makes nor
// deletes one, which would make the renderer finish the frame's work so far,
// and with it the texels it holds, so that a frame uploads only the rectangle
// of texels that changed since the last. A context made afresh does not know
// the texture (forgetLatticeTexture), and it is made and filled again there;
// asking the context (glIsTexture) would wait for the browser's GPU process
// at every frame.
struct LatticeTexture {
    GLuint name = 0;
    GLsizei width = 0;
    GLsizei height = 0;
    // The texels the texture holds, a texture row per column of the picture,
    // `rows` rows of `rowLength` texels; empty when they must all be sent.
    std::vector<std::uint32_t> texels;
    std::uint32_t rowLength = 0;
    std::uint32_t rows = 0;
};
LatticeTexture texture;

// Binds the texture of the given size, made afresh (and its texels
// forgotten) when there is none yet or its size differs.
void bindLatticeTexture(GLsizei width, GLsizei height)
{
    if (texture.name == 0) {
        glGenTextures(1, &texture.name);
        texture.width = 0;
    }
    glBindTexture(GL_TEXTURE_2D, texture.name);
    if (texture.width == width && texture.height == height)
        return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    texture.width = width;
    texture.height = height;
    texture.texels.clear();
}

// The rectangle of texels that changed: rows first to last, and within them
// the texels first to last of a row; empty while first > last.
struct ChangedTexels {
    std::uint32_t firstRow = ~0u;
    std::uint32_t lastRow = 0;
    std::uint32_t firstTexel = ~0u;
    std::uint32_t lastTexel = 0;
    bool empty() const { return firstRow > lastRow; }
};

// Writes the picture's texels over those the texture holds and gives the
// rectangle that changed; everything when the texture holds none yet.
ChangedTexels updateTexels(Lattice cells, const AxisSampling& across, const AxisSampling& up)
{
    const std::uint32_t red = texelOf(255, 0);
    const std::uint32_t blue = texelOf(0, 255);
    const std::uint32_t black = texelOf(0, 0);
    ChangedTexels changed;
    if (texture.texels.empty() || texture.rowLength != up.samples || texture.rows != across.samples) {
        texture.texels.assign(static_cast<std::size_t>(across.samples) * up.samples, 0);
        texture.rowLength = up.samples;
        texture.rows = across.samples;
        changed = {0, across.samples - 1, 0, up.samples - 1};
    }
    const std::uint32_t* cellOfRow = up.cellOf.data();
    const std::uint8_t* edgeOfRow = up.edge.data();
    for (std::uint32_t a = 0; a < across.samples; ++a) {
        std::uint32_t* texelRow = &texture.texels[static_cast<std::size_t>(a) * up.samples];
        const std::uint8_t* column = across.edge[a] ? nullptr : cells[across.cellOf[a]];
        std::uint32_t first = ~0u;
        std::uint32_t last = 0;
        for (std::uint32_t b = 0; b < up.samples; ++b) {
            const std::uint32_t texel = !column || edgeOfRow[b] ? black : column[cellOfRow[b]] ? red : blue;
            if (texelRow[b] != texel) {
                texelRow[b] = texel;
                first = std::min(first, b);
                last = b;
            }
        }
        if (first > last)
            continue;
        changed.firstRow = std::min(changed.firstRow, a);
        changed.lastRow = std::max(changed.lastRow, a);
        changed.firstTexel = std::min(changed.firstTexel, first);
        changed.lastTexel = std::max(changed.lastTexel, last);
    }
    return changed;
}

// Sends the changed rectangle to the bound texture: whole rows straight from
// the texels, a narrower rectangle through a packed copy (the browser's
// WebGL 1 cannot be told a row length).
void uploadChangedTexels(const ChangedTexels& changed)
{
    if (changed.empty())
        return;
    const std::uint32_t width = changed.lastTexel - changed.firstTexel + 1;
    const std::uint32_t height = changed.lastRow - changed.firstRow + 1;
    const std::uint32_t* from = &texture.texels[static_cast<std::size_t>(changed.firstRow) * texture.rowLength];
    // A cache of scratch space, kept only to spare an allocation a frame.
    static std::vector<std::uint32_t> packed;
    if (width < texture.rowLength) {
        packed.resize(static_cast<std::size_t>(width) * height);
        for (std::uint32_t row = 0; row < height; ++row)
            std::memcpy(&packed[static_cast<std::size_t>(row) * width],
                        from + static_cast<std::size_t>(row) * texture.rowLength + changed.firstTexel,
                        width * sizeof *from);
        from = packed.data();
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(changed.firstTexel), static_cast<GLint>(changed.firstRow),
                    static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, from);
}

// Up to this many cells, quads cost less than filling and shading a texture
// over the whole grid; beyond it, the texture costs the same at any count.
constexpr std::uint64_t kMostInsetQuads = 1024;

void drawInsetQuads(Lattice cells, std::uint32_t columns, std::uint32_t rows, const GridGeometry& grid)
{
    // Caches of scratch space, kept only to spare allocations a frame.
    static std::vector<GLfloat> corners;
    static std::vector<GLubyte> colours;
    corners.clear();
    colours.clear();
    for (std::uint32_t i = 0; i < columns; ++i) {
        const auto x1 = static_cast<GLfloat>(grid.marginX + i * grid.cellWidth + 1);
        const auto x2 = static_cast<GLfloat>(grid.marginX + (i + 1) * grid.cellWidth - 1);
        for (std::uint32_t j = 0; j < rows; ++j) {
            const auto y1 = static_cast<GLfloat>(grid.marginY + j * grid.cellHeight + 1);
            const auto y2 = static_cast<GLfloat>(grid.marginY + (j + 1) * grid.cellHeight - 1);
            corners.insert(corners.end(), {x1, y1, x2, y1, x2, y2, x1, y2});
            const GLubyte red = cells[i][j] ? 255 : 0;
            const GLubyte blue = cells[i][j] ? 0 : 255;
            for (int corner = 0; corner < 4; ++corner)
                colours.insert(colours.end(), {red, 0, blue, 255});
        }
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(corners.size() / 2));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace

void drawLatticePicture(Lattice cells, std::uint32_t columns, std::uint32_t rows, const GridGeometry& grid)
{
    if (grid.cellWidth >= 3 && grid.cellHeight >= 3 && !grid.evenAcross && !grid.evenUp &&
        std::uint64_t{columns} * rows <= kMostInsetQuads) {
        drawInsetQuads(cells, columns, rows, grid);
        return;
    }
    const AxisSampling across = sampleAxis(grid.cellWidth, grid.areaWidth, columns, grid.evenAcross);
    const AxisSampling up = sampleAxis(grid.cellHeight, grid.areaHeight, rows, grid.evenUp);
    if (across.samples == 0 || up.samples == 0)
        return;

    // A texture row per column, so that both the lattice and the texels are
    // read and written along the columns; packed, so that only what is shown
    // goes to the texture.
    bindLatticeTexture(powerOfTwoAtLeast(up.samples), powerOfTwoAtLeast(across.samples));
    uploadChangedTexels(updateTexels(cells, across, up));
    const GLsizei textureWidth = texture.width;
    const GLsizei textureHeight = texture.height;

    const auto left = static_cast<GLfloat>(grid.marginX);
    const auto bottom = static_cast<GLfloat>(grid.marginY);
    const auto right = static_cast<GLfloat>(grid.marginX + across.samples * across.pixels);
    const auto top = static_cast<GLfloat>(grid.marginY + up.samples * up.pixels);
    const GLfloat s = static_cast<GLfloat>(up.samples) / static_cast<GLfloat>(textureWidth);
    const GLfloat t = static_cast<GLfloat>(across.samples) / static_cast<GLfloat>(textureHeight);
    const GLfloat corners[] = {left, bottom, right, bottom, right, top, left, top};
    const GLfloat textureCorners[] = {0, 0, 0, t, s, t, s, 0};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glTexCoordPointer(2, GL_FLOAT, 0, textureCorners);
    glDrawArrays(GL_QUADS, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void forgetLatticePicture() { texture.texels.clear(); }

void forgetLatticeTexture() { texture = LatticeTexture{}; }
