// Win32 backend: the thread's message queue, polled without waiting, the
// dialog's keyboard handling, dispatch, the quit message, and the rest until
// the next message.
#include "platform/backend_parts.h"
#include "platform/win32/win32_handles.h"

#include <timeapi.h>

bool platformPeekMessage(PlatformMessage& message)
{
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    message = PlatformMessage{};
    message.quit = msg.message == WM_QUIT;
    message.exitCode = static_cast<int>(msg.wParam);
    storeNative(message, msg);
    return true;
}

bool platformIsDialogMessage(WindowHandle dialog, PlatformMessage& message)
{
    if (!dialog)
        return false;
    MSG msg = nativeOf<MSG>(message);
    return IsDialogMessageA(toHwnd(dialog), &msg) != 0;
}

void platformDispatchMessage(PlatformMessage& message)
{
    const MSG msg = nativeOf<MSG>(message);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void platformPostQuit(int exitCode) { PostQuitMessage(exitCode); }

void platformWaitMessage(double seconds)
{
    if (seconds < 0) {
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        return;
    }
    // NOTE: Windows times waits in ticks of about 15.6 ms unless a finer
    // period is asked for, and even at 1 ms a wait may end a tick late: it
    // ends two milliseconds early, and the loop polls the last stretch.
    const double milliseconds = seconds * 1000 - 2;
    if (milliseconds < 1)
        return;
    timeBeginPeriod(1);
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(milliseconds), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    timeEndPeriod(1);
}
