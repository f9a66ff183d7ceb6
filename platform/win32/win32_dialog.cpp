// Win32 backend: the "Parametry" dialog made from the CtrlDialog template,
// its item texts, and its dialog procedure, which only turns messages into the
// program's dialog events.
#include "platform/win32/win32_handles.h"

namespace {

DialogEvents events{};

INT_PTR CALLBACK controlDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        events.init(fromHwnd(dialog));
        // TRUE: the dialog manager puts the focus on the first tab stop.
        return TRUE;
    case WM_COMMAND:
        // IDOK and IDCANCEL (Enter in a field, Escape, the close box) run no
        // command, so they change nothing and the dialog stays open.
        events.command(fromHwnd(dialog), LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

WindowHandle platformCreateControlDialog(WindowHandle owner, const DialogEvents& dialogEvents)
{
    events = dialogEvents;
    return fromHwnd(CreateDialogParamA(programInstance(), "CtrlDialog", toHwnd(owner), controlDialogProc, 0));
}

void platformSetDialogItemText(WindowHandle dialog, int id, const char* text)
{
    SetWindowTextA(GetDlgItem(toHwnd(dialog), id), text);
}

void platformGetDialogItemText(WindowHandle dialog, int id, char* buffer, int bufferSize)
{
    // GetWindowTextA leaves the buffer alone when the item is missing.
    if (bufferSize > 0)
        buffer[0] = '\0';
    GetWindowTextA(GetDlgItem(toHwnd(dialog), id), buffer, bufferSize);
}

bool platformIsDialogItemChecked(WindowHandle dialog, int id)
{
    return IsDlgButtonChecked(toHwnd(dialog), id) == BST_CHECKED;
}
