#pragma once
// FLTK backend: what its files share. The main window is an Fl_Gl_Window,
// the "Parametry" dialog a non-modal Fl_Double_Window; both are known to the
// program by a PlatformWindow handle.
// platform.h comes first: X11 headers, which FLTK includes, define None.
#include "platform/platform.h"

#include <FL/Fl_Window.H>

struct PlatformWindow {
    // Null once the window has been destroyed.
    Fl_Window* window = nullptr;
};

// Closing the main window takes the dialog with it.
void destroyFltkDialog();
