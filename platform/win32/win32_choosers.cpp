// Win32 backend: message boxes and the common Save As and Open choosers.
#include "platform/win32/win32_handles.h"

#include <commdlg.h>

static_assert(kChooserOverwritePrompt == OFN_OVERWRITEPROMPT && kChooserHideReadOnly == OFN_HIDEREADONLY &&
                  kChooserCreatePrompt == OFN_CREATEPROMPT,
              "the chooser flags are the OFN_ flags");

namespace {

using Chooser = BOOL(WINAPI*)(LPOPENFILENAMEA);

bool choose(FileDialogRecord& record, Chooser chooser)
{
    OPENFILENAMEA dialog = {};
    // The record of the Windows NT 4 layout, without the fields added since:
    // 76 bytes in a 32-bit program, 136 on x86-64, where 76 would be refused.
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    dialog.hwndOwner = toHwnd(record.owner);
    dialog.lpstrFilter = record.filter;
    dialog.nFilterIndex = record.filterIndex;
    dialog.lpstrFile = record.file;
    dialog.nMaxFile = record.maxFile;
    dialog.lpstrFileTitle = record.fileTitle;
    dialog.nMaxFileTitle = record.maxFileTitle;
    dialog.Flags = record.flags;
    dialog.lpstrDefExt = record.defaultExtension;
    return chooser(&dialog) != 0;
}

}  // namespace

void platformMessageBox(WindowHandle owner, const char* text, const char* caption, MessageIcon icon)
{
    const UINT type = MB_OK | (icon == MessageIcon::Error ? MB_ICONERROR : 0);
    MessageBoxA(toHwnd(owner), text, caption, type);
}

bool platformGetSaveFileName(FileDialogRecord& record) { return choose(record, GetSaveFileNameA); }

bool platformGetOpenFileName(FileDialogRecord& record) { return choose(record, GetOpenFileNameA); }
