// Glyph lists for the raster font from fontconfig and FreeType.
#include "platform/freetype/freetype_glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct PlatformFont {
    FT_Face face = nullptr;
};

namespace {

// Initialised once on first call; when FreeType fails to start this stays nullptr for the whole
// process and every font request fails.
FT_Library freetypeLibrary()
{
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// Fills file and index (the face within a collection file) from the best fontconfig match for the
// face name, weight and slant; false when nothing matches or the match lacks either value.
bool matchFontFile(const FontRequest& request, std::string& file, int& index)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.faceName));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The pattern has to get the configured and default substitutions before FcFontMatch can match
    // it.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
                       FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch;
    if (found)
        file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
    return found;
}

// The glyph's one-bit rows turned bottom row first, as glBitmap takes them.
std::vector<std::uint8_t> bottomUpRows(const FT_Bitmap& bitmap)
{
    // A glyph 10 pixels wide takes 2 bytes per row; the source pitch may be wider, so only these
    // bytes are copied from each row.
    const unsigned bytesPerRow = (bitmap.width + 7) / 8;
    std::vector<std::uint8_t> rows(std::size_t(bytesPerRow) * bitmap.rows);
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
        // Source row r lands at rows - 1 - r: with 12 rows, the top row becomes the last one.
        std::copy(source, source + bytesPerRow, rows.begin() + std::ptrdiff_t(bitmap.rows - 1 - r) * bytesPerRow);
    }
    return rows;
}

}  // namespace

FontHandle freetypeCreateFont(const FontRequest& request)
{
    FT_Library library = freetypeLibrary();
    std::string file;
    int index = 0;
    // Fontconfig is set up on each call; only the requested face name, weight and italic flag
    // choose the file.
    if (!library || !request.faceName || !FcInit() || !matchFontFile(request, file, index))
        return nullptr;
    // Fonts live for the whole process, as a GDI font selected into the
    // window's device context does; the same request gives the same font.
    static std::map<std::tuple<std::string, int, int>, std::unique_ptr<PlatformFont>> fonts;
    // The key is the matched file, its face index and the height, so requests that match the same
    // face at the same height share one FT_Face.
    std::unique_ptr<PlatformFont>& font = fonts[{file, index, request.height}];
    if (font)
        return font.get();
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0)
        return nullptr;
    FT_Size_RequestRec size = {};
    size.type = FT_SIZE_REQUEST_TYPE_CELL;
    // FreeType sizes are 26.6 fixed point: a height of 16 pixels is requested as 1024.
    size.height = static_cast<FT_Long>(request.height) * 64;
    if (FT_Request_Size(face, &size) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    font = std::make_unique<PlatformFont>(PlatformFont{face});
    return font.get();
}

bool freetypeRenderGlyph(FontHandle font, std::uint32_t character, GlyphBitmap& glyph)
{
    // Rendering with the mono target gives a one-bit bitmap; on failure glyph is left as it was.
    if (!font || FT_Load_Char(font->face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return false;
    const FT_GlyphSlot slot = font->face->glyph;
    glyph.width = slot->bitmap.width;
    glyph.rows = slot->bitmap.rows;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // The advance is also 26.6: 576 becomes 9.0 pixels.
    glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
    glyph.bits = bottomUpRows(slot->bitmap);
    return true;
}

void freetypeBuildGlyphLists(FontHandle font, std::uint32_t first, std::uint32_t count,
                             std::uint32_t listBase)
{
    GlyphBitmap glyph;
    for (std::uint32_t k = 0; k < count; ++k) {
        // The glyph is reused between characters; a character the face cannot render gets no list
        // compiled.
        if (freetypeRenderGlyph(font, first + k, glyph))
            compileGlyphList(listBase + k, glyph);
    }
}
