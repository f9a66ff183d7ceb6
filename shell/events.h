#pragma once
// What a backend reports up to the program: its entry point and the events of
// the main window and the dialog. Window procedures and toolkit callbacks only
// translate their platform's events into these calls.
#include <cstdint>

#include "platform/platform.h"

// The program: start-up, main loop and shut-down. Returns the exit code.
int vellomarMain(int showCommand);

void onMainWindowCreate(WindowHandle window);
void onMainWindowDestroy();
void onMainWindowSize(std::uint32_t clientWidth, std::uint32_t clientHeight);
void onMainWindowPaint(WindowHandle window);
// x from the left and y from the top of the client area, in pixels.
void onMainWindowLeftPress(std::uint32_t x, std::uint32_t y);

void onDialogInit(WindowHandle dialog);
// A button press or an item notification, by the item's id.
void onDialogCommand(WindowHandle dialog, unsigned commandId);
