#pragma once
// FLTK backend: what its files share. The main window is an Fl_Gl_Window,
// the "Parametry" dialog a non-modal Fl_Double_Window, the plot window
// "Przebieg" another Fl_Gl_Window; all are known to the program by a
// PlatformWindow handle.
// platform.h comes first: X11 headers, which FLTK includes, define None.
#include "platform/platform.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Window.H>

struct PlatformWindow {
    // Null once the window has been destroyed.
    Fl_Window* window = nullptr;
};

// The plot window of the program.
PlatformWindow& fltkPlotWindow();

// Closing the main window takes the dialog with it, and hides the plot window.
void destroyFltkDialog();
void hideFltkPlotWindow();

// A GL window whose events (repaint, left press, new size) go to the
// program's handlers of that window, `Events` being MainWindowEvents or
// PlotWindowEvents. The program draws a whole frame into the back buffer
// whenever its picture changes; a repaint only asks it to show it.
template <typename Events>
class EventGlWindow : public Fl_Gl_Window {
public:
    EventGlWindow(int x, int y, int width, int height, const char* title, PlatformWindow& handle,
                  const Events& events)
        : Fl_Gl_Window(x, y, width, height, title), handle_(handle), events_(events)
    {
        end();
    }

    // Replaces Fl_Gl_Window::flush, which would draw() and swap on its own.
    void flush() override { events_.paint(&handle_); }

    int handle(int event) override
    {
        if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE) {
            events_.leftPress(static_cast<std::uint32_t>(Fl::event_x()), static_cast<std::uint32_t>(Fl::event_y()));
            return 1;
        }
        return Fl_Gl_Window::handle(event);
    }

    void resize(int x, int y, int width, int height) override
    {
        const bool newSize = width != w() || height != h();
        Fl_Gl_Window::resize(x, y, width, height);
        if (newSize)
            events_.size(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    }

private:
    PlatformWindow& handle_;
    const Events& events_;
};
