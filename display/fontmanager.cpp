/*
 * Builds, draws and frees a raster font held as a block of GL display lists. createRasterFont has
 * the platform make the font and fill the lists from it; drawRasterText draws a string with a list
 * call per byte; deleteRasterFont frees the block.
 */
#include "display/fontmanager.h"

#include <GL/gl.h>

#include <cassert>
#include <cstring>

#include "text/textscan.h"

static void checkFont(FontHandle hFont)
{
    (void)hFont; // the check below is the only reader, and it is compiled out with NDEBUG
    assert(hFont && "SPRasterFont - font initialization error!");
}

std::uint32_t createRasterFont(const char* faceName, int height, DeviceContext dc)
{
    // glGenLists gives 0 when it cannot reserve the block, and 0 is the base the other functions
    // treat as no font.
    const std::uint32_t base = glGenLists(96);
    FontRequest request;
    request.height = height;
    request.weight = kBoldWeight;
    request.charSet = equalsNoCase(faceName, "symbol") ? kSymbolCharset : kAnsiCharset;
    request.outputPrecision = kOutTtPrecis;
    request.clipPrecision = kClipDefaultPrecis;
    request.quality = kAntialiasedQuality;
    request.faceName = faceName;
    const FontHandle hFont = platformCreateFont(request);
    checkFont(hFont);
    platformSelectFont(dc, hFont);
    // Glyphs for codes 32 onward go into the lists from base on, so list base holds the space.
    platformUseFontBitmaps(dc, 32, 96, base);
    return base;
}

void drawRasterText(std::uint32_t base, const char* text, int x, int y, int width, int height)
{
    if (base == 0 || !text)
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos3f(static_cast<GLfloat>(x), static_cast<GLfloat>(y), 0);
    glPushAttrib(GL_LIST_BIT);
    // Each byte c calls list base - 32 + c: for 'A', code 65, that is base + 33, the glyph the
    // fill put there.
    glListBase(base - 32);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void deleteRasterFont(std::uint32_t base)
{
    if (base != 0)
        glDeleteLists(base, 96);
}
