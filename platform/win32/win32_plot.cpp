// Win32 backend: the plot window "Przebieg", a window of its own class owned
// by the main window, made hidden; its window procedure only turns messages
// into the program's plot-window events. Its close box only hides it.
#include "platform/win32/win32_handles.h"

#include <algorithm>

namespace {

PlotWindowEvents events{};

constexpr const char* kPlotWindowName = "Przebieg";

// As the main window: a caption, a system menu and a minimise box, no sizing border.
constexpr DWORD kPlotWindowStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

LRESULT CALLBACK plotWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (forwardGlWindowMessage(events, window, message, lParam))
        return 0;
    if (message == WM_CLOSE) {
        ShowWindow(window, SW_HIDE);
        events.close();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Below the main window, whose frame it leaves free, raised as far as needed
// to lie whole on the desktop's work area.
WindowHandle platformCreatePlotWindow(WindowHandle owner, const PlotWindowEvents& plotEvents)
{
    events = plotEvents;
    static const bool registered = registerGlWindowClass(kPlotWindowName, plotWindowProc);
    if (!registered)
        return nullptr;
    RECT frame = {0, 0, static_cast<LONG>(kPlotClientWidth), static_cast<LONG>(kPlotClientHeight)};
    AdjustWindowRectEx(&frame, kPlotWindowStyle, FALSE, 0);
    RECT ownerFrame = {};
    GetWindowRect(toHwnd(owner), &ownerFrame);
    const int height = frame.bottom - frame.top;
    RECT workArea = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    const int top = std::max<int>(workArea.top, std::min<int>(ownerFrame.bottom + 8, workArea.bottom - height));
    const HWND window =
        CreateWindowExA(0, kPlotWindowName, kPlotWindowName, kPlotWindowStyle, ownerFrame.left, top,
                        frame.right - frame.left, height, toHwnd(owner), nullptr, programInstance(), nullptr);
    if (!window)
        return nullptr;
    RECT client = {};
    GetClientRect(window, &client);
    events.size(static_cast<std::uint32_t>(client.right), static_cast<std::uint32_t>(client.bottom));
    return fromHwnd(window);
}

void platformShowPlotWindow(WindowHandle window)
{
    ShowWindow(toHwnd(window), SW_SHOW);
    BringWindowToTop(toHwnd(window));
    UpdateWindow(toHwnd(window));
}
