/*
 * Compiles one glyph bitmap into a display list, with byte-packed rows and the bitmap placed
 * relative to the pen, then restores the caller's unpack alignment.
 */
#include "platform/freetype/glyph_lists.h"

#include <GL/gl.h>

void compileGlyphList(std::uint32_t list, const GlyphBitmap& glyph)
{
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows are packed at (width + 7) / 8 bytes with no padding, so alignment 1 is needed while the
    // bitmap is copied into the list.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glNewList(list, GL_COMPILE);
    // The origin (-left, rows - top) puts the pen at the baseline: with rows 12 and top 9, the
    // bottom row sits 3 pixels below it; an empty glyph still advances.
    glBitmap(static_cast<GLsizei>(glyph.width), static_cast<GLsizei>(glyph.rows), static_cast<GLfloat>(-glyph.left),
             static_cast<GLfloat>(static_cast<int>(glyph.rows) - glyph.top), glyph.advance, 0,
             glyph.bits.empty() ? nullptr : glyph.bits.data());
    glEndList();
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}
