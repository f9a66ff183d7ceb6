#pragma once
#include <cstdint>

#include "platform/platform.h"

// A raster font is a block of 96 display lists, one for each character code
// 32 to 127, known by its first list name, the base; 0 stands for no font.

// Builds the lists from the bold face of the given height; needs the GL
// context of dc to be current.
std::uint32_t createRasterFont(const char* faceName, int height, DeviceContext dc);
// Draws the text with its baseline starting at (x, y) pixels from the lower
// left corner of a width x height area. Leaves both matrices and the list base
// as they were, and the model-view matrix current.
void drawRasterText(std::uint32_t base, const char* text, int x, int y, int width, int height);
void deleteRasterFont(std::uint32_t base);
