#pragma once
// Display lists of a raster font's glyphs, each drawing a one-bit bitmap with
// glBitmap. Shared by the backends whose glyph bitmaps come from FreeType,
// rendered at run time or baked into the program at build time.
#include <cstdint>
#include <vector>

struct GlyphBitmap {
    unsigned width = 0;
    unsigned rows = 0;
    int left = 0;  // from the pen position to the bitmap's left edge
    int top = 0;   // from the baseline up to the bitmap's top row
    float advance = 0;
    // Rows of (width + 7) / 8 bytes, most significant bit leftmost, bottom row first.
    std::vector<std::uint8_t> bits;
};

// Compiles list `list` to draw the glyph and advance the raster position by its width.
void compileGlyphList(std::uint32_t list, const GlyphBitmap& glyph);
