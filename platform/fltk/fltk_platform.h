#pragma once
// FLTK backend: what its files share. The main window is an Fl_Gl_Window,
// the "Parametry" dialog a non-modal Fl_Double_Window, the plot window
// "Przebieg" another Fl_Gl_Window; all are known to the
// program by a PlatformWindow handle.
// platform.h comes first: X11 headers, which FLTK includes, define None.
#include "platform/platform.h"

#include <FL/Fl_Window.H>

struct PlatformWindow {
    // Null once the window has been destroyed.
    Fl_Window* window = nullptr;
};

// The three windows of the program.
PlatformWindow& fltkMainWindow();
PlatformWindow& fltkDialog();
PlatformWindow& fltkPlotWindow();

// Closing the main window takes the dialog with it, and hides the plot window.
void destroyFltkDialog();
void hideFltkPlotWindow();
