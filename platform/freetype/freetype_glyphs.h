#pragma once
// Raster-font glyph lists built with fontconfig and FreeType, for backends
// without GDI fonts. A backend's font operations of the seam call these.
#include <cstdint>

#include "platform/freetype/glyph_lists.h"
#include "platform/platform.h"

// The face fontconfig matches for the request's face name and weight, at a
// cell height of request.height pixels (ascent plus descent, as a GDI font of
// positive height). nullptr when no face can be loaded.
FontHandle freetypeCreateFont(const FontRequest& request);
// The one-bit bitmap of a character; false when the face has none for it.
bool freetypeRenderGlyph(FontHandle font, std::uint32_t character, GlyphBitmap& glyph);
// Lists listBase .. listBase + count - 1 draw the one-bit bitmaps of
// characters first .. first + count - 1 with glBitmap, each advancing the
// raster position by the glyph's width. Needs a current GL context.
void freetypeBuildGlyphLists(FontHandle font, std::uint32_t first, std::uint32_t count,
                             std::uint32_t listBase);
