// FLTK backend: the plot window "Przebieg", an Fl_Gl_Window made hidden,
// whose events (creation, new size, repaint, left press, close box) become
// the program's plot-window events. Its close box only hides it.
#include "platform/fltk/fltk_platform.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>

namespace {

PlatformWindow plotWindow;
PlotWindowEvents events{};

class PlotGlWindow : public Fl_Gl_Window {
public:
    PlotGlWindow(int x, int y)
        : Fl_Gl_Window(x, y, static_cast<int>(kPlotClientWidth), static_cast<int>(kPlotClientHeight), "Przebieg")
    {
        end();
    }

    // Replaces Fl_Gl_Window::flush, which would draw() and swap on its own.
    void flush() override { events.paint(&plotWindow); }

    int handle(int event) override
    {
        if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE) {
            events.leftPress(static_cast<std::uint32_t>(Fl::event_x()), static_cast<std::uint32_t>(Fl::event_y()));
            return 1;
        }
        return Fl_Gl_Window::handle(event);
    }

    void resize(int x, int y, int width, int height) override
    {
        const bool newSize = width != w() || height != h();
        Fl_Gl_Window::resize(x, y, width, height);
        if (newSize)
            events.size(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    }
};

// The close box hides the window; FLTK also calls this for Escape, which
// closes nothing in this program.
void closeRequested(Fl_Widget* widget, void*)
{
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    widget->hide();
    events.close();
}

}  // namespace

PlatformWindow& fltkPlotWindow() { return plotWindow; }

void hideFltkPlotWindow()
{
    if (plotWindow.window)
        plotWindow.window->hide();
}

// Below the main window, whose frame it leaves free.
WindowHandle platformCreatePlotWindow(WindowHandle owner, const PlotWindowEvents& plotEvents)
{
    events = plotEvents;
    const Fl_Window* ownerWindow = owner->window;
    PlotGlWindow* window = new PlotGlWindow(ownerWindow->x(), ownerWindow->y() + ownerWindow->h() + 40);
    window->callback(closeRequested);
    plotWindow.window = window;
    events.create(&plotWindow);
    events.size(static_cast<std::uint32_t>(window->w()), static_cast<std::uint32_t>(window->h()));
    return &plotWindow;
}

void platformShowPlotWindow(WindowHandle window)
{
    // show() maps a hidden window and raises a shown one.
    window->window->show();
    events.paint(window);
}
