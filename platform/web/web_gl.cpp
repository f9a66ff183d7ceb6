// Web backend: the OpenGL 1.1 entry points the program uses that the
// browser's legacy GL emulation lacks (those of the raster font), built on
// what it has (immediate-mode quads, textures, the matrix stacks). Display lists record only bitmaps,
// which is all the raster font puts in them; each bitmap becomes a texture
// drawn as one quad.
#include <GL/gl.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

// White and opaque by default. The same type holds the colour set through glColor3f and the colour
// captured when a raster position is set.
struct Color {
    GLfloat r = 1, g = 1, b = 1, a = 1;
};

// One recorded glBitmap call. The texture is 0 when the bitmap had no size or no bits; origin and
// move are kept as given.
struct Bitmap {
    GLuint texture = 0;
    GLsizei width = 0;
    GLsizei height = 0;
    GLfloat xorig = 0, yorig = 0, xmove = 0, ymove = 0;
};

// A window-coordinate position. When it lands outside the clip volume it is marked not valid, and
// bitmaps then neither draw nor move it.
struct RasterPosition {
    GLfloat x = 0, y = 0;
    Color color;
    bool valid = true;
};

// A snapshot taken by glPushAttrib. glPopAttrib restores only what the mask names: GL_LIST_BIT
// restores the list base, and GL_CURRENT_BIT restores the colour and the raster position.
struct SavedAttributes {
    GLbitfield mask;
    GLuint listBase;
    Color color;
    RasterPosition raster;
};

// The emulation cannot be asked for the current colour, so it is kept here.
Color currentColor;
RasterPosition raster;
GLuint listBase = 0;
std::vector<SavedAttributes> attributeStack;
// Maps a list name to its bitmaps in recorded order. The list owns their textures, which
// deleteList frees.
std::map<GLuint, std::vector<Bitmap>> displayLists;
// glGenLists hands names out upward from here and never reuses one, so 0 is never given out.
GLuint nextFreeList = 1;
// 0 while no list is being compiled. Otherwise glBitmap appends to this list instead of drawing.
GLuint compilingList = 0;

// The bitmap's set bits as an RGBA texture: white where set, transparent elsewhere.
GLuint bitmapTexture(GLsizei width, GLsizei height, const GLubyte* bits)
{
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    // Rows are read padded to the unpack alignment, as glBitmap reads them. For example, width 10
    // needs 2 bytes per row, which alignment 4 pads to a stride of 4.
    const std::size_t stride = (rowBytes + alignment - 1) / alignment * alignment;
    std::vector<GLubyte> pixels(std::size_t(width) * height * 4);
    for (GLsizei y = 0; y < height; ++y) {
        for (GLsizei x = 0; x < width; ++x) {
            // The most significant bit is the leftmost pixel: x = 9 reads byte 1 with mask 0x40.
            const bool set = bits[y * stride + x / 8] & (0x80 >> (x % 8));
            GLubyte* pixel = &pixels[(std::size_t(y) * width + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = set ? 255 : 0;
        }
    }
    // The caller's bound texture is saved here and rebound after the upload.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The expanded RGBA rows are packed with no padding; the caller's alignment is put back after
    // the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Nearest filtering and clamping keep each bitmap pixel sharp and keep the opposite edge from
    // bleeding in.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return texture;
}

// Draws the texture's set pixels in window coordinates from (x, y), in the
// raster colour, leaving the matrices, the bound texture and the enables as they were.
void drawBitmapQuad(const Bitmap& bitmap, GLfloat x, GLfloat y)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    const bool textureWasOn = glIsEnabled(GL_TEXTURE_2D);
    const bool alphaTestWasOn = glIsEnabled(GL_ALPHA_TEST);

    // This projection maps window pixels one to one, so the quad lands at (x, y) in window
    // coordinates whatever the caller's matrices are.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    // The alpha test discards the transparent texels, so only set bits draw, and blending is not
    // needed.
    glAlphaFunc(GL_GREATER, 0.5f);
    glBindTexture(GL_TEXTURE_2D, bitmap.texture);
    // The quad is drawn in the colour captured at glRasterPos time, as glBitmap does. The current
    // colour is re-sent afterwards because this call replaced it.
    glColor4f(raster.color.r, raster.color.g, raster.color.b, raster.color.a);
    const GLfloat x2 = x + static_cast<GLfloat>(bitmap.width);
    const GLfloat y2 = y + static_cast<GLfloat>(bitmap.height);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x, y);
    glTexCoord2f(1, 0);
    glVertex2f(x2, y);
    glTexCoord2f(1, 1);
    glVertex2f(x2, y2);
    glTexCoord2f(0, 1);
    glVertex2f(x, y2);
    glEnd();
    glColor4f(currentColor.r, currentColor.g, currentColor.b, currentColor.a);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    if (!alphaTestWasOn)
        glDisable(GL_ALPHA_TEST);
    if (!textureWasOn)
        glDisable(GL_TEXTURE_2D);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

// As glBitmap: the bitmap's origin goes to the raster position, whose
// fractions are dropped, and the raster position then moves.
void drawBitmap(const Bitmap& bitmap)
{
    // An invalid raster position draws nothing and moves nothing.
    if (!raster.valid)
        return;
    if (bitmap.texture)
        drawBitmapQuad(bitmap, std::floor(raster.x - bitmap.xorig), std::floor(raster.y - bitmap.yorig));
    raster.x += bitmap.xmove;
    raster.y += bitmap.ymove;
}

// Multiplies by a column-major matrix, the order glGetFloatv returns.
void transform(const GLfloat m[16], const GLfloat in[4], GLfloat out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
}

// Names with no recorded list are skipped.
void callList(GLuint list)
{
    const auto found = displayLists.find(list);
    if (found == displayLists.end())
        return;
    for (const Bitmap& bitmap : found->second)
        drawBitmap(bitmap);
}

void deleteList(GLuint list)
{
    const auto found = displayLists.find(list);
    if (found == displayLists.end())
        return;
    for (const Bitmap& bitmap : found->second) {
        if (bitmap.texture)
            glDeleteTextures(1, &bitmap.texture);
    }
    displayLists.erase(found);
}

}  // namespace

extern "C" {

void glColor3f(GLfloat red, GLfloat green, GLfloat blue)
{
    currentColor = Color{red, green, blue, 1};
    glColor4f(red, green, blue, 1);
}

void glRasterPos3f(GLfloat x, GLfloat y, GLfloat z)
{
    GLfloat modelview[16];
    GLfloat projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLfloat object[4] = {x, y, z, 1};
    GLfloat eye[4];
    GLfloat clip[4];
    transform(modelview, object, eye);
    transform(projection, eye, clip);
    raster.color = currentColor;
    // The position is valid when x, y and z each lie within plus or minus w.
    raster.valid = clip[3] != 0 && std::fabs(clip[0]) <= std::fabs(clip[3]) &&
                   std::fabs(clip[1]) <= std::fabs(clip[3]) && std::fabs(clip[2]) <= std::fabs(clip[3]);
    if (!raster.valid)
        return;
    // Converts normalized device coordinates to the window. For example, x/w = 0 in a viewport
    // starting at 0 and 800 wide gives 400.
    raster.x = static_cast<GLfloat>(viewport[0]) + (clip[0] / clip[3] + 1) * static_cast<GLfloat>(viewport[2]) / 2;
    raster.y = static_cast<GLfloat>(viewport[1]) + (clip[1] / clip[3] + 1) * static_cast<GLfloat>(viewport[3]) / 2;
}

void glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
              const GLubyte* bitmap)
{
    // The texture is made whether recording or drawing. A bitmap drawn at once has its texture
    // deleted right after.
    Bitmap made{0, width, height, xorig, yorig, xmove, ymove};
    if (width > 0 && height > 0 && bitmap)
        made.texture = bitmapTexture(width, height, bitmap);
    if (compilingList) {
        // While compiling, the bitmap is only recorded; the mode argument of glNewList is not
        // looked at.
        displayLists[compilingList].push_back(made);
        return;
    }
    drawBitmap(made);
    if (made.texture)
        glDeleteTextures(1, &made.texture);
}

GLuint glGenLists(GLsizei range)
{
    // A range of zero or less gives 0, and no names are handed out.
    if (range <= 0)
        return 0;
    const GLuint first = nextFreeList;
    nextFreeList += static_cast<GLuint>(range);
    return first;
}

void glNewList(GLuint list, GLenum)
{
    if (list == 0)
        return;
    // Recompiling a name frees its old bitmaps. The empty entry then makes the list exist even if
    // nothing is recorded into it.
    deleteList(list);
    displayLists[list];
    compilingList = list;
}

void glEndList() { compilingList = 0; }

void glDeleteLists(GLuint list, GLsizei range)
{
    for (GLsizei k = 0; k < range; ++k)
        deleteList(list + static_cast<GLuint>(k));
}

void glListBase(GLuint base) { listBase = base; }

// Each offset is added to the list base. Any type other than unsigned byte or unsigned int stops
// the call before anything is drawn.
void glCallLists(GLsizei n, GLenum type, const GLvoid* lists)
{
    for (GLsizei k = 0; k < n; ++k) {
        GLuint offset = 0;
        if (type == GL_UNSIGNED_BYTE)
            offset = static_cast<const GLubyte*>(lists)[k];
        else if (type == GL_UNSIGNED_INT)
            offset = static_cast<const GLuint*>(lists)[k];
        else
            return;
        callList(listBase + offset);
    }
}

// Everything is saved whatever the mask says; the mask decides what glPopAttrib restores.
void glPushAttrib(GLbitfield mask) { attributeStack.push_back({mask, listBase, currentColor, raster}); }

void glPopAttrib()
{
    if (attributeStack.empty())
        return;
    const SavedAttributes saved = attributeStack.back();
    attributeStack.pop_back();
    if (saved.mask & GL_LIST_BIT)
        listBase = saved.listBase;
    if (saved.mask & GL_CURRENT_BIT) {
        currentColor = saved.color;
        raster = saved.raster;
        // The restored colour is sent back to the emulation too, since it keeps its own current
        // colour.
        glColor4f(currentColor.r, currentColor.g, currentColor.b, currentColor.a);
    }
}

}  // extern "C"
