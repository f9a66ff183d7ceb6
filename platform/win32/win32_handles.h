#pragma once
// Win32 backend: the seam's opaque handles are the Win32 handles themselves,
// cast back and forth here and nowhere else.
#include <windows.h>

#include "platform/platform.h"

inline HWND toHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
inline WindowHandle fromHwnd(HWND window) { return reinterpret_cast<WindowHandle>(window); }

inline HDC toHdc(DeviceContext dc) { return reinterpret_cast<HDC>(dc); }
inline DeviceContext fromHdc(HDC dc) { return reinterpret_cast<DeviceContext>(dc); }

inline HGLRC toHglrc(GlContext context) { return reinterpret_cast<HGLRC>(context); }
inline GlContext fromHglrc(HGLRC context) { return reinterpret_cast<GlContext>(context); }

inline HFONT toHfont(FontHandle font) { return reinterpret_cast<HFONT>(font); }
inline FontHandle fromHfont(HFONT font) { return reinterpret_cast<FontHandle>(font); }

// The program's module: the instance WinMain is given, wanted by class
// registration, window creation and the dialog template lookup.
inline HINSTANCE programInstance() { return GetModuleHandleA(nullptr); }

// Registers a class of GL windows, with the program's icon, the arrow
// cursor and a white background, whose messages go to `procedure`.
bool registerGlWindowClass(const char* name, WNDPROC procedure);

// The messages the program's GL windows share, handed to the events of
// their window (MainWindowEvents or PlotWindowEvents); false for any other.
template <typename Events>
bool forwardGlWindowMessage(const Events& events, HWND window, UINT message, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        events.create(fromHwnd(window));
        return true;
    case WM_SIZE:
        events.size(LOWORD(lParam), HIWORD(lParam));
        return true;
    case WM_PAINT:
        events.paint(fromHwnd(window));
        return true;
    case WM_MOUSEMOVE:
        return true;
    case WM_LBUTTONDOWN:
        events.leftPress(LOWORD(lParam), HIWORD(lParam));
        return true;
    default:
        return false;
    }
}
