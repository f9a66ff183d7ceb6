// FLTK backend: the GL windows' device contexts, their GL surfaces and
// contexts (each Fl_Gl_Window's own), buffer swaps, and the raster font's
// glyph lists from fontconfig and FreeType.
#include "platform/fltk/fltk_platform.h"

#include <FL/Fl_Gl_Window.H>
#include <FL/x.H>
#include <GL/glx.h>

#include "platform/freetype/freetype_glyphs.h"

struct PlatformDeviceContext {
    Fl_Gl_Window* window = nullptr;
    FontHandle font = nullptr;
};

struct PlatformGlContext {
    Fl_Gl_Window* window;
};

namespace {

PlatformDeviceContext mainDeviceContext;
PlatformDeviceContext plotDeviceContext;

}  // namespace

DeviceContext platformGetDeviceContext(WindowHandle window)
{
    PlatformDeviceContext& dc = window == &fltkPlotWindow() ? plotDeviceContext : mainDeviceContext;
    dc.window = window->window->as_gl_window();
    return &dc;
}

// FLTK's mode bits cannot carry a bit count: FL_DEPTH asks for a depth
// buffer and GLX picks the deepest it has, as it would for 16 bits or more.
void platformSetPixelFormat(DeviceContext dc, const PixelFormatRequest& request)
{
    int mode = request.rgba ? FL_RGB : FL_INDEX;
    if (request.doubleBuffer)
        mode |= FL_DOUBLE;
    if (request.depthBits > 0)
        mode |= FL_DEPTH;
    dc->window->mode(mode);
}

// FLTK makes a window's context on its first make_current, on the shown
// window: showing it here creates the X window with the chosen format.
GlContext platformCreateGlContext(DeviceContext dc)
{
    dc->window->show();
    dc->window->make_current();
    return dc->window->context() ? new PlatformGlContext{dc->window} : nullptr;
}

void platformMakeCurrent(DeviceContext, GlContext context)
{
    if (context) {
        context->window->make_current();
        return;
    }
    // NOTE: FLTK has no call that releases a context without deleting it.
    glXMakeCurrent(fl_display, None, nullptr);
}

void platformDeleteGlContext(GlContext context)
{
    if (!context)
        return;
    // A null context makes the window delete its own.
    context->window->context(nullptr);
    delete context;
}

void platformSwapBuffers(DeviceContext dc)
{
    dc->window->swap_buffers();
}

FontHandle platformCreateFont(const FontRequest& request) { return freetypeCreateFont(request); }

void platformSelectFont(DeviceContext dc, FontHandle font)
{
    if (font)
        dc->font = font;
}

void platformUseFontBitmaps(DeviceContext dc, std::uint32_t first, std::uint32_t count, std::uint32_t listBase)
{
    freetypeBuildGlyphLists(dc->font, first, count, listBase);
}
