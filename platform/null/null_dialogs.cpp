// Headless backend: message boxes and file choosers, answered by the test.
#include <cstring>

#include "platform/null/null_platform.h"

namespace {

// Keeps each NUL-closed string with its NUL and stops at the empty one: "Text\0*.txt\0\0" gives
// the 11 characters "Text\0*.txt\0".
std::string filterText(const char* filter)
{
    std::string text;
    if (!filter)
        return text;
    for (const char* p = filter; *p; p += std::strlen(p) + 1)
        text.append(p, std::strlen(p) + 1);
    return text;
}

// Each call is recorded before the test's chooser answers; with no chooser set the choice counts
// as cancelled.
bool choose(bool save, FileDialogRecord& record)
{
    NullPlatform& platform = nullPlatform();
    platform.chooserCalls.push_back({save, record.owner, record.flags, record.file, filterText(record.filter),
                                     record.defaultExtension ? record.defaultExtension : "", record.maxFile});
    return platform.chooser && platform.chooser(record);
}

}  // namespace

void platformMessageBox(WindowHandle owner, const char* text, const char* caption, MessageIcon icon)
{
    nullPlatform().messageBoxes.push_back({owner, text, caption, icon});
}

bool platformGetSaveFileName(FileDialogRecord& record) { return choose(true, record); }

bool platformGetOpenFileName(FileDialogRecord& record) { return choose(false, record); }
