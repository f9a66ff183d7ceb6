// Headless backend: the main window's OpenGL context as an offscreen OSMesa
// context, its presented picture, and glyph lists from FreeType.
#include <GL/osmesa.h>

#include <algorithm>

#include "platform/freetype/freetype_glyphs.h"
#include "platform/null/null_internal.h"
#include "platform/null/null_platform.h"

// The record of a window's drawing surface: backBuffer is the RGBA memory OSMesa draws into, sized
// at make-current; depthBits comes from the pixel format and is used when a context is made; font
// is the one glyph lists are built from.
struct PlatformDeviceContext {
    bool plot = false;
    std::vector<std::uint8_t> backBuffer;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t depthBits = 0;
    FontHandle font = nullptr;
};

// Owned through liveContexts from creation until platformDeleteGlContext.
struct PlatformGlContext {
    OSMesaContext mesa;
};

namespace {

// The plot window's record differs from a default one only in its plot flag.
PlatformDeviceContext plotContextRecord()
{
    PlatformDeviceContext record;
    record.plot = true;
    return record;
}

PlatformDeviceContext mainDeviceContext;
PlatformDeviceContext plotDeviceContext = plotContextRecord();
// The contexts made and not yet deleted, which a fresh machine no longer has.
std::vector<GlContext> liveContexts;

// Byte offset of (x, y): at (2, 1) with width 472 it is (1 * 472 + 2) * 4 = 1896. Alpha is
// dropped; outside the picture, or before anything was presented, the answer is 0xFFFFFFFF, which
// no 0xRRGGBB value can equal.
std::uint32_t pixelOf(const std::vector<std::uint8_t>& screen, std::uint32_t width, std::uint32_t x, std::uint32_t y)
{
    const std::size_t at = (std::size_t(y) * width + x) * 4;
    if (x >= width || at + 3 >= screen.size())
        return 0xFFFFFFFF;
    return std::uint32_t(screen[at]) << 16 | std::uint32_t(screen[at + 1]) << 8 | screen[at + 2];
}

}  // namespace

void resetNullDeviceContext()
{
    // Each deletion removes its context from liveContexts, so the loop ends once all are
    // destroyed.
    while (!liveContexts.empty())
        platformDeleteGlContext(liveContexts.back());
    mainDeviceContext = PlatformDeviceContext{};
    plotDeviceContext = plotContextRecord();
}

std::uint32_t screenPixel(std::uint32_t x, std::uint32_t y)
{
    return pixelOf(nullPlatform().screen, mainDeviceContext.width, x, y);
}

std::uint32_t plotScreenPixel(std::uint32_t x, std::uint32_t y)
{
    return pixelOf(nullPlatform().plotScreen, plotDeviceContext.width, x, y);
}

DeviceContext platformGetDeviceContext(WindowHandle window)
{
    nullPlatform().calls.push_back("GetDeviceContext");
    // Every handle other than the plot window, null included, gets the main window's record.
    return window == nullPlotWindow() ? &plotDeviceContext : &mainDeviceContext;
}

void platformSetPixelFormat(DeviceContext dc, const PixelFormatRequest& request)
{
    nullPlatform().calls.push_back("SetPixelFormat");
    nullPlatform().pixelFormatRequests.push_back(request);
    // Of the request only the depth bits affect the context; the whole request is recorded for the
    // test.
    dc->depthBits = request.depthBits;
}

GlContext platformCreateGlContext(DeviceContext dc)
{
    nullPlatform().calls.push_back("CreateGlContext");
    if (nullPlatform().refuseGlContext)
        return nullptr;
    // RGBA with the depth bits last set on this record, no stencil or accumulation buffer, and no
    // shared lists.
    OSMesaContext mesa = OSMesaCreateContextExt(OSMESA_RGBA, dc->depthBits, 0, 0, nullptr);
    if (!mesa)
        return nullptr;
    liveContexts.push_back(new PlatformGlContext{mesa});
    return liveContexts.back();
}

void platformMakeCurrent(DeviceContext dc, GlContext context)
{
    NullPlatform& platform = nullPlatform();
    if (!context) {
        platform.calls.push_back("ReleaseGlContext");
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        return;
    }
    platform.calls.push_back("MakeCurrent");
    // The buffer follows the client area the window has at this moment, and
    // keeps its picture while that stays, as a window's back buffer does.
    const std::uint32_t width = dc->plot ? kPlotClientWidth : platform.clientWidth;
    const std::uint32_t height = dc->plot ? kPlotClientHeight : platform.clientHeight;
    // A changed size or a first use gives a fresh zeroed buffer, 472 x 446 x 4 = 842048 bytes for
    // the default client area; otherwise the picture drawn so far stays.
    if (width != dc->width || height != dc->height || dc->backBuffer.empty()) {
        dc->width = width;
        dc->height = height;
        dc->backBuffer.assign(std::size_t(width) * height * 4, 0);
    }
    OSMesaMakeCurrent(context->mesa, dc->backBuffer.data(), GL_UNSIGNED_BYTE, static_cast<GLsizei>(dc->width),
                      static_cast<GLsizei>(dc->height));
}

void platformDeleteGlContext(GlContext context)
{
    nullPlatform().calls.push_back("DeleteGlContext");
    if (!context)
        return;
    // The context leaves liveContexts before it is destroyed, so a later reset never deletes it
    // twice.
    liveContexts.erase(std::remove(liveContexts.begin(), liveContexts.end(), context), liveContexts.end());
    OSMesaDestroyContext(context->mesa);
    delete context;
}

void platformSwapBuffers(DeviceContext dc)
{
    NullPlatform& platform = nullPlatform();
    platform.calls.push_back("SwapBuffers");
    if (!dc)
        return;
    // All queued drawing must reach the buffer before it is copied; without a current context
    // nothing is pending.
    if (OSMesaGetCurrentContext())
        glFinish();
    if (dc->plot) {
        // The picture is copied, so later drawing into the back buffer does not change what was
        // presented.
        platform.plotScreen = dc->backBuffer;
        ++platform.plotPresentCount;
        return;
    }
    platform.screen = dc->backBuffer;
    ++platform.presentCount;
}

FontHandle platformCreateFont(const FontRequest& request)
{
    NullPlatform& platform = nullPlatform();
    platform.calls.push_back("CreateFont");
    platform.fontRequests.push_back(request);
    // The request is recorded even when the test refuses the font.
    return platform.refuseFont ? nullptr : freetypeCreateFont(request);
}

void platformSelectFont(DeviceContext dc, FontHandle font)
{
    // A null font keeps the one selected before.
    if (font)
        dc->font = font;
}

void platformUseFontBitmaps(DeviceContext dc, std::uint32_t first, std::uint32_t count, std::uint32_t listBase)
{
    nullPlatform().calls.push_back("UseFontBitmaps");
    // With no font selected freetypeRenderGlyph fails for each character, so no lists are
    // compiled.
    freetypeBuildGlyphLists(dc->font, first, count, listBase);
}
