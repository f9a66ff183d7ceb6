#pragma once
#include <cstdint>

#include "platform/platform.h"

// The plot window "Przebieg": the share of ones and the active bonds of the
// run as it goes (display/plotview.h), drawn whenever the main window's
// frame is, while the window is shown.

// The plot window's event handlers, as the backend is given them.
extern const PlotWindowEvents plotWindowEvents;

// "Wykres": makes the window (owned by the main window) on first use, then
// shows it and brings it to the front; a window that cannot be made is
// reported from the dialog.
void openPlotWindow(WindowHandle dialog);
// The plot of the run so far into the plot window, when it is shown;
// the main window's context is current again afterwards.
void presentPlot();
// Deletes the window's GL context and font, at shut-down.
void releasePlotWindow();

void onPlotWindowCreate(WindowHandle window);
void onPlotWindowClose();
void onPlotWindowSize(std::uint32_t clientWidth, std::uint32_t clientHeight);
void onPlotWindowPaint(WindowHandle window);
// The buttons drawn under the plot: "Log" switches the time axis between
// linear and logarithmic, "Zapisz CSV" saves the series.
void onPlotWindowLeftPress(std::uint32_t x, std::uint32_t y);
