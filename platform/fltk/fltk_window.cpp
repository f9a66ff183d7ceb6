// FLTK backend: the main window "Model Vellomar", an Fl_Gl_Window whose
// events (creation, close, new size, repaint, left press) become the
// program's main-window events.
#include "platform/fltk/fltk_platform.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>

namespace {

PlatformWindow mainWindow;
MainWindowEvents events{};

// The program draws a whole frame into the back buffer whenever the lattice
// changes; a repaint only shows that buffer again.
class LatticeWindow : public Fl_Gl_Window {
public:
    LatticeWindow() : Fl_Gl_Window(100, 100, 480, 480, "Model Vellomar")
    {
        size_range(480, 480, 480, 480);
        end();
    }

    // Replaces Fl_Gl_Window::flush, which would draw() and swap on its own.
    void flush() override { events.paint(&mainWindow); }

    int handle(int event) override
    {
        if (event == FL_PUSH && Fl::event_button() == FL_LEFT_MOUSE) {
            events.leftPress(static_cast<std::uint32_t>(Fl::event_x()),
                                  static_cast<std::uint32_t>(Fl::event_y()));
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

// The close box (or the window manager's close request): the window is
// destroyed with the dialog it owns. FLTK also calls this for Escape, which
// closes nothing in this program.
void closeRequested(Fl_Widget* widget, void*)
{
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape)
        return;
    destroyFltkDialog();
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
    LatticeWindow* window = new LatticeWindow;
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
