// Headless backend: windows, dialog items and the platform's state.
#include "platform/backend_parts.h"
#include "platform/null/null_internal.h"
#include "platform/null/null_platform.h"

// Only a name; each handle is the address of one of three fixed records, so handles are compared
// by identity.
struct PlatformWindow {
    const char* name;
};

namespace {

PlatformWindow mainWindow{"Model Vellomar"};
PlatformWindow dialogWindow{"Parametry"};
PlatformWindow plotWindow{"Przebieg"};
// The single machine every headless file works on, reached through nullPlatform.
NullPlatform platform;

}  // namespace

WindowHandle nullMainWindow() { return &mainWindow; }
WindowHandle nullDialog() { return &dialogWindow; }
WindowHandle nullPlotWindow() { return &plotWindow; }

NullPlatform& nullPlatform() { return platform; }

void resetNullPlatform()
{
    // The record is replaced first, then any GL contexts still alive are destroyed and the device
    // context records cleared.
    platform = NullPlatform{};
    resetNullDeviceContext();
}

bool platformRegisterMainWindowClass(const MainWindowEvents& events)
{
    platform.calls.push_back("RegisterClass");
    if (platform.refuseClassRegistration)
        return false;
    // The handlers are kept only when registration succeeds.
    platform.mainWindowEvents = events;
    return true;
}

WindowHandle platformCreateMainWindow()
{
    platform.calls.push_back("CreateMainWindow");
    if (platform.refuseMainWindow)
        return nullptr;
    // The window exists before its create event, and the size event reports the current client
    // size, 472 x 446 unless a test changed it.
    platform.mainWindowExists = true;
    platform.mainWindowEvents.create(&mainWindow);
    platform.mainWindowEvents.size(platform.clientWidth, platform.clientHeight);
    return &mainWindow;
}

void platformShowMainWindow(WindowHandle window, int showCommand)
{
    platform.calls.push_back("ShowMainWindow");
    platform.showCommand = showCommand;
    platform.mainWindowEvents.paint(window);
}

WindowHandle platformCreateControlDialog(WindowHandle owner, const DialogEvents& events)
{
    platform.calls.push_back("CreateDialog");
    // A dialog is made only for the main window's handle.
    if (platform.refuseDialog || owner != &mainWindow)
        return nullptr;
    platform.dialogExists = true;
    platform.dialogEvents = events;
    events.init(&dialogWindow);
    return &dialogWindow;
}

WindowHandle platformCreatePlotWindow(WindowHandle owner, const PlotWindowEvents& events)
{
    platform.calls.push_back("CreatePlotWindow");
    // The plot window also needs a main window that has not been closed.
    if (platform.refusePlotWindow || owner != &mainWindow || !platform.mainWindowExists)
        return nullptr;
    platform.plotWindowExists = true;
    platform.plotWindowEvents = events;
    events.create(&plotWindow);
    // The size event always reports the fixed client area of 480 x 360.
    events.size(kPlotClientWidth, kPlotClientHeight);
    return &plotWindow;
}

void platformShowPlotWindow(WindowHandle window)
{
    platform.calls.push_back("ShowPlotWindow");
    if (window != &plotWindow || !platform.plotWindowExists)
        return;
    platform.plotWindowShown = true;
    // Counted on every call, also when the window was already shown.
    ++platform.plotWindowRaised;
    platform.plotWindowEvents.paint(window);
}

void platformSetDialogItemText(WindowHandle dialog, int id, const char* text)
{
    if (dialog != &dialogWindow || !platform.dialogExists)
        return;
    // The text is stored before the notification, so the handler reads the new text.
    platform.dialogItems[id] = text;
    // An edit field tells its dialog of every change of its text.
    platform.dialogEvents.command(dialog, static_cast<unsigned>(id));
}

void platformGetDialogItemText(WindowHandle dialog, int id, char* buffer, int bufferSize)
{
    // An unknown id reads as empty text, and the lookup leaves an empty entry for it; any other
    // dialog handle reads empty text.
    const std::string text = dialog == &dialogWindow ? platform.dialogItems[id] : std::string();
    copyFieldText(text.data(), text.size(), buffer, bufferSize);
}

bool platformIsDialogItemChecked(WindowHandle dialog, int id)
{
    const auto box = platform.dialogChecks.find(id);
    // An unknown box, or any other dialog handle, reads as not ticked.
    return dialog == &dialogWindow && box != platform.dialogChecks.end() && box->second;
}

void platformValidateWindow(WindowHandle window)
{
    // Records which window was validated, for the test to check.
    platform.calls.push_back(window == &mainWindow   ? "ValidateMainWindow"
                             : window == &plotWindow ? "ValidatePlotWindow"
                                                     : "ValidateOther");
}
