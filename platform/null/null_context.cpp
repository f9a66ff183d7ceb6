// Headless backend: the main window's OpenGL context as an offscreen OSMesa
// context, its presented picture, and glyph lists from FreeType.
#include <GL/osmesa.h>

#include "platform/freetype/freetype_glyphs.h"
#include "platform/null/null_internal.h"
#include "platform/null/null_platform.h"

struct PlatformDeviceContext {
    std::vector<std::uint8_t> backBuffer;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t depthBits = 0;
    FontHandle font = nullptr;
};

struct PlatformGlContext {
    OSMesaContext mesa;
};

namespace {

PlatformDeviceContext mainDeviceContext;
// The context made and not yet deleted, which a fresh machine no longer has.
GlContext liveContext = nullptr;

}  // namespace

void resetNullDeviceContext()
{
    if (liveContext)
        platformDeleteGlContext(liveContext);
    mainDeviceContext = PlatformDeviceContext{};
}

std::uint32_t screenPixel(std::uint32_t x, std::uint32_t y)
{
    const NullPlatform& platform = nullPlatform();
    const std::size_t at = (std::size_t(y) * mainDeviceContext.width + x) * 4;
    if (x >= mainDeviceContext.width || at + 3 >= platform.screen.size())
        return 0xFFFFFFFF;
    return std::uint32_t(platform.screen[at]) << 16 | std::uint32_t(platform.screen[at + 1]) << 8 |
           platform.screen[at + 2];
}

DeviceContext platformGetDeviceContext(WindowHandle)
{
    nullPlatform().calls.push_back("GetDeviceContext");
    return &mainDeviceContext;
}

void platformSetPixelFormat(DeviceContext dc, const PixelFormatRequest& request)
{
    nullPlatform().calls.push_back("SetPixelFormat");
    nullPlatform().pixelFormatRequests.push_back(request);
    dc->depthBits = request.depthBits;
}

GlContext platformCreateGlContext(DeviceContext dc)
{
    nullPlatform().calls.push_back("CreateGlContext");
    if (nullPlatform().refuseGlContext)
        return nullptr;
    OSMesaContext mesa = OSMesaCreateContextExt(OSMESA_RGBA, dc->depthBits, 0, 0, nullptr);
    if (mesa)
        liveContext = new PlatformGlContext{mesa};
    return mesa ? liveContext : nullptr;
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
    // The viewport follows the client area the window has at this moment.
    dc->width = platform.clientWidth;
    dc->height = platform.clientHeight;
    dc->backBuffer.assign(std::size_t(dc->width) * dc->height * 4, 0);
    OSMesaMakeCurrent(context->mesa, dc->backBuffer.data(), GL_UNSIGNED_BYTE, static_cast<GLsizei>(dc->width),
                      static_cast<GLsizei>(dc->height));
}

void platformDeleteGlContext(GlContext context)
{
    nullPlatform().calls.push_back("DeleteGlContext");
    if (!context)
        return;
    if (context == liveContext)
        liveContext = nullptr;
    OSMesaDestroyContext(context->mesa);
    delete context;
}

void platformSwapBuffers(DeviceContext dc)
{
    NullPlatform& platform = nullPlatform();
    platform.calls.push_back("SwapBuffers");
    if (!dc)
        return;
    if (OSMesaGetCurrentContext())
        glFinish();
    platform.screen = dc->backBuffer;
    ++platform.presentCount;
}

FontHandle platformCreateFont(const FontRequest& request)
{
    NullPlatform& platform = nullPlatform();
    platform.calls.push_back("CreateFont");
    platform.fontRequests.push_back(request);
    return platform.refuseFont ? nullptr : freetypeCreateFont(request);
}

void platformSelectFont(DeviceContext dc, FontHandle font)
{
    if (font)
        dc->font = font;
}

void platformUseFontBitmaps(DeviceContext dc, std::uint32_t first, std::uint32_t count, std::uint32_t listBase)
{
    nullPlatform().calls.push_back("UseFontBitmaps");
    freetypeBuildGlyphLists(dc->font, first, count, listBase);
}
