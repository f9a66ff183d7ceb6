// Win32 backend: the main window's device context and pixel format, the WGL
// context, the buffer swap, and glyph lists built from a GDI font.
#include "platform/win32/win32_handles.h"

#include <GL/gl.h>

static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "the pixel format record");

DeviceContext platformGetDeviceContext(WindowHandle window) { return fromHdc(GetDC(toHwnd(window))); }

void platformSetPixelFormat(DeviceContext dc, const PixelFormatRequest& request)
{
    // Every field the request does not name stays 0: no colour-component
    // sizes or shifts, no alpha, accumulation, stencil or auxiliary buffers.
    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = (request.drawToWindow ? PFD_DRAW_TO_WINDOW : 0) |
                         (request.supportOpenGL ? PFD_SUPPORT_OPENGL : 0) |
                         (request.doubleBuffer ? PFD_DOUBLEBUFFER : 0);
    descriptor.iPixelType = request.rgba ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
    descriptor.cColorBits = request.colorBits;
    descriptor.cDepthBits = request.depthBits;
    descriptor.iLayerType = PFD_MAIN_PLANE;
    // The closest format is taken as it is: an index of 0 goes on unchecked.
    const int format = ChoosePixelFormat(toHdc(dc), &descriptor);
    SetPixelFormat(toHdc(dc), format, &descriptor);
}

GlContext platformCreateGlContext(DeviceContext dc) { return fromHglrc(wglCreateContext(toHdc(dc))); }

void platformMakeCurrent(DeviceContext dc, GlContext context) { wglMakeCurrent(toHdc(dc), toHglrc(context)); }

void platformDeleteGlContext(GlContext context) { wglDeleteContext(toHglrc(context)); }

void platformSwapBuffers(DeviceContext dc) { SwapBuffers(toHdc(dc)); }

FontHandle platformCreateFont(const FontRequest& request)
{
    return fromHfont(CreateFontA(request.height, request.width, request.escapement, request.orientation,
                                 request.weight, request.italic, request.underline, request.strikeOut,
                                 request.charSet, request.outputPrecision, request.clipPrecision,
                                 request.quality, request.pitchAndFamily, request.faceName));
}

// The font stays selected for the rest of the run; the one it replaces is
// not kept. A null font selects nothing.
void platformSelectFont(DeviceContext dc, FontHandle font) { SelectObject(toHdc(dc), toHfont(font)); }

void platformUseFontBitmaps(DeviceContext dc, std::uint32_t first, std::uint32_t count,
                            std::uint32_t listBase)
{
    const HDC hdc = toHdc(dc);
    wglUseFontBitmapsA(hdc, first, count, listBase);
    // The space's list holds an empty bitmap, which under Wine moves the
    // raster position by nothing, so that words ran together. Made again
    // as one blank pixel, which draws nothing on any system, with the
    // font's own advance.
    constexpr std::uint32_t kSpace = ' ';
    INT advance = 0;
    if (kSpace >= first && kSpace - first < count && GetCharWidth32A(hdc, kSpace, kSpace, &advance)) {
        // One row of one pixel: a byte, whatever the unpack alignment.
        static const GLubyte blank = 0;
        glNewList(listBase + (kSpace - first), GL_COMPILE);
        glBitmap(1, 1, 0, 0, static_cast<GLfloat>(advance), 0, &blank);
        glEndList();
    }
}
