// Web backend: the main window's OpenGL context as a WebGL context on the
// page's canvas (through emscripten's GLFW and its legacy GL emulation), the
// plot window's as a framebuffer of that context (web_plot.cpp), and the
// raster font from glyph bitmaps baked in at build time.
#include <GLFW/glfw3.h>

#include "platform/freetype/glyph_lists.h"
#include "platform/web/baked_font.h"
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "text/textscan.h"

struct PlatformDeviceContext {
    bool plot = false;
    GLFWwindow* window = nullptr;
    FontHandle font = nullptr;
};

struct PlatformGlContext {
    GLFWwindow* window;
};

struct PlatformFont {
    const BakedFont* baked;
};

namespace {

PlatformDeviceContext mainDeviceContext;
PlatformGlContext mainGlContext{nullptr};
PlatformDeviceContext plotDeviceContext = [] {
    PlatformDeviceContext dc;
    dc.plot = true;
    return dc;
}();
PlatformGlContext plotGlContext{nullptr};
PlatformFont bakedFont{&kBakedFont};

}  // namespace

bool webGlContextMade() { return mainGlContext.window != nullptr; }

DeviceContext platformGetDeviceContext(WindowHandle window)
{
    return window == webPlotWindow() ? &plotDeviceContext : &mainDeviceContext;
}

// The canvas's WebGL context has one format; the request picks nothing.
void platformSetPixelFormat(DeviceContext, const PixelFormatRequest&) {}

GlContext platformCreateGlContext(DeviceContext dc)
{
    if (dc->plot) {
        if (!mainGlContext.window)
            return nullptr;
        glfwMakeContextCurrent(mainGlContext.window);
        if (!webMakePlotFramebuffer(kPlotClientWidth, kPlotClientHeight))
            return nullptr;
        plotGlContext.window = mainGlContext.window;
        return &plotGlContext;
    }
    if (mainGlContext.window)
        return &mainGlContext;
    if (!glfwInit())
        return nullptr;
    glfwWindowHint(GLFW_DEPTH_BITS, 16);
    dc->window = glfwCreateWindow(static_cast<int>(kWebClientWidth), static_cast<int>(kWebClientHeight),
                                  "Model Vellomar", nullptr, nullptr);
    if (!dc->window)
        return nullptr;
    webLeaveKeysToPage();
    mainGlContext.window = dc->window;
    return &mainGlContext;
}

void platformMakeCurrent(DeviceContext, GlContext context)
{
    glfwMakeContextCurrent(context ? context->window : nullptr);
    if (context)
        webBindPlotFramebuffer(context == &plotGlContext);
}

// The page keeps its canvas, and with it the context, as long as it is open.
void platformDeleteGlContext(GlContext) {}

// The browser shows what was drawn on the main canvas once the frame's turn
// returns; the plot's picture goes to its canvas now.
void platformSwapBuffers(DeviceContext dc)
{
    if (dc->plot)
        webShowPlotPicture(kPlotClientWidth, kPlotClientHeight);
}

FontHandle platformCreateFont(const FontRequest& request)
{
    const BakedFont& baked = *bakedFont.baked;
    if (!request.faceName || !equalsNoCase(request.faceName, baked.faceName) || request.height != baked.height ||
        request.weight != baked.weight)
        return nullptr;
    return &bakedFont;
}

void platformSelectFont(DeviceContext dc, FontHandle font)
{
    if (font)
        dc->font = font;
}

void platformUseFontBitmaps(DeviceContext dc, std::uint32_t first, std::uint32_t count, std::uint32_t listBase)
{
    if (!dc->font)
        return;
    const BakedFont& baked = *dc->font->baked;
    GlyphBitmap glyph;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t character = first + k;
        if (character < baked.first || character >= baked.first + baked.count)
            continue;
        const BakedGlyph& source = baked.glyphs[character - baked.first];
        glyph.width = source.width;
        glyph.rows = source.rows;
        glyph.left = source.left;
        glyph.top = source.top;
        glyph.advance = source.advance;
        glyph.bits.assign(baked.bits + source.offset,
                          baked.bits + source.offset + (source.width + 7) / 8 * source.rows);
        compileGlyphList(listBase + k, glyph);
    }
}
