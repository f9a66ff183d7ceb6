// FLTK backend: the main window "Model Vellomar", an Fl_Gl_Window whose
// events (creation, close, new size, repaint, left press) become the
// program's main-window events.
#include "platform/fltk/fltk_platform.h"

namespace {

PlatformWindow mainWindow;
MainWindowEvents events{};

// The close box (or the window manager's close request): the window is
// destroyed with the dialog it owns. FLTK also calls this for Escape, which
// closes nothing in this program.
void closeRequested(Fl_Widget* widget, void*)
{
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    destroyFltkDialog();
    hideFltkPlotWindow();
    events.destroy();
    widget->hide();
    mainWindow.window = nullptr;
}

}  // namespace

// FLTK has no window classes: there is nothing to register or to refuse.
bool platformRegisterMainWindowClass(const MainWindowEvents& mainWindowEvents)
{
    events = mainWindowEvents;
    return true;
}

WindowHandle platformCreateMainWindow()
{
    auto* window = new EventGlWindow<MainWindowEvents>(100, 100, 480, 480, "Model Vellomar", mainWindow, events);
    window->size_range(480, 480, 480, 480);
    window->callback(closeRequested);
    mainWindow.window = window;
    // The GL context made here shows the window: X needs the window before
    // a context can be made current on it.
    events.create(&mainWindow);
    events.size(static_cast<std::uint32_t>(window->w()), static_cast<std::uint32_t>(window->h()));
    return &mainWindow;
}

// A window is shown one way under X; the show command has nothing to choose.
void platformShowMainWindow(WindowHandle window, int)
{
    window->window->show();
    events.paint(window);
}

void platformValidateWindow(WindowHandle window)
{
    if (window->window)
        window->window->clear_damage();
}
