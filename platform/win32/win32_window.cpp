// Win32 backend: the main window's class, its creation, showing and
// validation, and its window procedure, which only turns messages into the
// program's main-window events.
#include "platform/win32/win32_handles.h"

namespace {

MainWindowEvents events{};

constexpr const char* kMainWindowName = "Model Vellomar";

// A caption, a system menu and a minimise box but no sizing border or
// maximise box, so the user cannot change the client size.
constexpr DWORD kMainWindowStyle =
    WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
static_assert(kMainWindowStyle == 0x06CA0000, "the main window's style");

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (forwardGlWindowMessage(events, window, message, lParam))
        return 0;
    if (message == WM_DESTROY) {
        events.destroy();
        return 0;
    }
    // Closing included: the default procedure destroys the window.
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool registerGlWindowClass(const char* name, WNDPROC procedure)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = programInstance();
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass) != 0;
}

bool platformRegisterMainWindowClass(const MainWindowEvents& mainWindowEvents)
{
    events = mainWindowEvents;
    return registerGlWindowClass(kMainWindowName, mainWindowProc);
}

WindowHandle platformCreateMainWindow()
{
    return fromHwnd(CreateWindowExA(0, kMainWindowName, kMainWindowName, kMainWindowStyle, 100, 100, 480, 480,
                                    nullptr, nullptr, programInstance(), nullptr));
}

void platformShowMainWindow(WindowHandle window, int showCommand)
{
    ShowWindow(toHwnd(window), showCommand);
    UpdateWindow(toHwnd(window));
}

void platformValidateWindow(WindowHandle window) { ValidateRect(toHwnd(window), nullptr); }
