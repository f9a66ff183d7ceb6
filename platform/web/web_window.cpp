// Web backend: the main window as the page's canvas, the "Parametry"
// dialog as an HTML form beside it, built item by item from the dialog's one
// list of items (resources/resource.h), in its order, which is also the Tab
// order, and the plot window "Przebieg" as a second canvas beside the form,
// hidden until shown.
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "resources/dialogitems.h"

struct PlatformWindow {
    const char* name;
};

namespace {

PlatformWindow mainWindow{"Model Vellomar"};
PlatformWindow dialogWindow{"Parametry"};
PlatformWindow plotWindow{"Przebieg"};
bool dialogExists = false;

MainWindowEvents mainWindowEvents{};
DialogEvents dialogEvents{};
PlotWindowEvents plotWindowEvents{};

}  // namespace

WindowHandle webMainWindow() { return &mainWindow; }
WindowHandle webDialog() { return &dialogWindow; }
const MainWindowEvents& webMainWindowEvents() { return mainWindowEvents; }
const DialogEvents& webDialogEvents() { return dialogEvents; }
WindowHandle webPlotWindow() { return &plotWindow; }
const PlotWindowEvents& webPlotWindowEvents() { return plotWindowEvents; }

bool platformRegisterMainWindowClass(const MainWindowEvents& events)
{
    mainWindowEvents = events;
    return true;
}

WindowHandle platformCreateMainWindow()
{
    mainWindowEvents.create(&mainWindow);
    if (!webGlContextMade())
        return nullptr;
    mainWindowEvents.size(kWebClientWidth, kWebClientHeight);
    return &mainWindow;
}

// The canvas is on the page from the start; showing it is painting it once.
void platformShowMainWindow(WindowHandle window, int) { mainWindowEvents.paint(window); }

WindowHandle platformCreateControlDialog(WindowHandle owner, const DialogEvents& events)
{
    if (owner != &mainWindow)
        return nullptr;
    dialogEvents = events;
    webBeginDialog(CTRLDIALOG_CAPTION, CTRLDIALOG_WIDTH, CTRLDIALOG_HEIGHT);
    for (const DialogItem& item : kDialogItems)
        webAddDialogItem(item.id, static_cast<int>(item.kind), item.text, item.x, item.y, item.cx, item.cy,
                         item.id == IDC_OPEN);
    dialogExists = true;
    events.init(&dialogWindow);
    return &dialogWindow;
}

WindowHandle platformCreatePlotWindow(WindowHandle owner, const PlotWindowEvents& events)
{
    if (owner != &mainWindow)
        return nullptr;
    plotWindowEvents = events;
    events.create(&plotWindow);
    events.size(kPlotClientWidth, kPlotClientHeight);
    return &plotWindow;
}

void platformShowPlotWindow(WindowHandle window)
{
    webShowPlot();
    plotWindowEvents.paint(window);
}

void platformSetDialogItemText(WindowHandle dialog, int id, const char* text)
{
    if (dialog != &dialogWindow || !dialogExists)
        return;
    webSetItemText(id, text);
    // An edit field tells its dialog of every change of its text.
    dialogEvents.command(dialog, static_cast<unsigned>(id));
}

void platformGetDialogItemText(WindowHandle dialog, int id, char* buffer, int bufferSize)
{
    if (bufferSize <= 0)
        return;
    buffer[0] = '\0';
    if (dialog == &dialogWindow && dialogExists)
        webGetItemText(id, buffer, bufferSize);
}

bool platformIsDialogItemChecked(WindowHandle dialog, int id)
{
    return dialog == &dialogWindow && dialogExists && webIsItemChecked(id) != 0;
}

// The browser shows the canvas's last frame until the next one; nothing to mark.
void platformValidateWindow(WindowHandle) {}
