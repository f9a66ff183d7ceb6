#pragma once
// What the headless backend's files share among themselves.
#include "platform/platform.h"

WindowHandle nullMainWindow();
WindowHandle nullDialog();
WindowHandle nullPlotWindow();
// Drops the main window's device context, and any GL context still alive.
void resetNullDeviceContext();
