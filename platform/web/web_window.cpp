// Web backend: the main window as the page's canvas and the "Parametry"
// dialog as an HTML form beside it, built item by item from the dialog's one
// list of items (resources/resource.h), in its order, which is also the Tab order.
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "resources/dialogitems.h"

struct PlatformWindow {
    const char* name;
};

namespace {

PlatformWindow mainWindow{"Model Vellomar"};
PlatformWindow dialogWindow{"Parametry"};
bool dialogExists = false;

MainWindowEvents mainWindowEvents{};
DialogEvents dialogEvents{};

}  // namespace

WindowHandle webMainWindow() { return &mainWindow; }
WindowHandle webDialog() { return &dialogWindow; }
const MainWindowEvents& webMainWindowEvents() { return mainWindowEvents; }
const DialogEvents& webDialogEvents() { return dialogEvents; }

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
