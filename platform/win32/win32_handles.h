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
