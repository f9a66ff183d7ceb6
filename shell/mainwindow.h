#pragma once
#include <cstdint>

#include "platform/platform.h"

// The main window's event handlers, as the backend is given them.
extern const MainWindowEvents mainWindowEvents;

void onMainWindowCreate(WindowHandle window);
void onMainWindowDestroy();
void onMainWindowSize(std::uint32_t clientWidth, std::uint32_t clientHeight);
void onMainWindowPaint(WindowHandle window);
void onMainWindowLeftPress(std::uint32_t x, std::uint32_t y);

// The cell drawn under a pointer at (x, y) from the top left of the client
// area, in 32-bit unsigned arithmetic in which the margins wrap around. Where
// the cells are narrower (lower) than a pixel, a pointer beside (above or
// below) the area between the margins gives no cell.
struct CellIndex {
    std::uint32_t i;
    std::uint32_t j;
};
bool cellUnderPointer(std::uint32_t x, std::uint32_t y, CellIndex& cell);
