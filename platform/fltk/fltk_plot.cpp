// FLTK backend: the plot window "Przebieg", an Fl_Gl_Window made hidden,
// whose events (creation, new size, repaint, left press, close box) become
// the program's plot-window events. Its close box only hides it.
#include "platform/fltk/fltk_platform.h"

namespace {

PlatformWindow plotWindow;
PlotWindowEvents events{};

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
    auto* window = new EventGlWindow<PlotWindowEvents>(ownerWindow->x(), ownerWindow->y() + ownerWindow->h() + 40,
                                                       static_cast<int>(kPlotClientWidth),
                                                       static_cast<int>(kPlotClientHeight), "Przebieg", plotWindow,
                                                       events);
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
