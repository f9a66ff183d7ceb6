// Win32 backend: the thread's message queue, polled without waiting, the
// dialog's keyboard handling, dispatch, and the quit message.
#include <cstring>

#include "platform/win32/win32_handles.h"

static_assert(sizeof(MSG) <= sizeof(PlatformMessage::native), "a MSG fits the message record");

namespace {

MSG nativeMessage(const PlatformMessage& message)
{
    MSG msg;
    std::memcpy(&msg, message.native, sizeof msg);
    return msg;
}

}  // namespace

bool platformPeekMessage(PlatformMessage& message)
{
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    message = PlatformMessage{};
    message.quit = msg.message == WM_QUIT;
    message.exitCode = static_cast<int>(msg.wParam);
    std::memcpy(message.native, &msg, sizeof msg);
    return true;
}

bool platformIsDialogMessage(WindowHandle dialog, PlatformMessage& message)
{
    if (!dialog)
        return false;
    MSG msg = nativeMessage(message);
    return IsDialogMessageA(toHwnd(dialog), &msg) != 0;
}

void platformDispatchMessage(PlatformMessage& message)
{
    const MSG msg = nativeMessage(message);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void platformPostQuit(int exitCode) { PostQuitMessage(exitCode); }
