// FLTK backend: the Save As and Open choosers (Fl_Native_File_Chooser) and
// the message boxes (fl_message, fl_alert) with one OK button.
#include "platform/fltk/fltk_platform.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/filename.H>
#include <FL/fl_ask.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Windows matches names to a pattern whatever their case; FLTK matches
// case by case, so each letter outside a [set] becomes the set of its two cases.
std::string caseFreePattern(const char* pattern)
{
    std::string result;
    bool inSet = false;
    for (const char* c = pattern; *c; ++c) {
        const unsigned char letter = static_cast<unsigned char>(*c);
        if (*c == '[' || *c == ']')
            inSet = *c == '[';
        if (!inSet && std::isalpha(letter)) {
            result += '[';
            result += static_cast<char>(std::tolower(letter));
            result += static_cast<char>(std::toupper(letter));
            result += ']';
        } else {
            result += *c;
        }
    }
    return result;
}

// FLTK's chooser shows a filter as "description(pattern)" and takes the
// pattern from the first parenthesis on, so the description keeps only what
// comes before its own parenthesised pattern ("SPN Files (*.SPN)").
std::string plainDescription(const char* description)
{
    return std::string(description, std::strcspn(description, "("));
}

// The toolkit's filter: one "description<Tab>pattern" line for each pair of
// the record's NUL-separated list.
std::string filterLines(const char* filter)
{
    std::string lines;
    while (filter && *filter) {
        const char* pattern = filter + std::strlen(filter) + 1;
        lines += plainDescription(filter) + "\t" + caseFreePattern(pattern) + "\n";
        filter = pattern + std::strlen(pattern) + 1;
    }
    return lines;
}

bool hasExtension(const std::string& path) { return *fl_filename_ext(path.c_str()) != '\0'; }

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

bool exists(const std::string& path) { return fl_access(path.c_str(), 0) == 0; }

bool confirm(const char* title, const std::string& question)
{
    fl_message_title(title);
    return fl_choice("%s", "No", "Yes", nullptr, question.c_str()) == 1;
}

// The GTK chooser of a desktop session, where one runs; on a bare X server
// FLTK's own, which the keyboard alone can drive.
void pickChooserKind()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    Fl::option(Fl::OPTION_FNFC_USES_GTK, desktop && *desktop);
}

// The name the user settles on, with the default extension added to a name
// without one and the questions of the record's flags answered; the chooser
// opens again after a "No", as it stays open under Win32.
bool choose(FileDialogRecord& record, bool save)
{
    pickChooserKind();
    Fl_Native_File_Chooser chooser;
    const bool createPrompt = (record.flags & kChooserCreatePrompt) != 0;
    const char* title = save ? "Save As" : "Open";
    chooser.title(title);
    // Only a save chooser hands back names of files that do not exist yet.
    chooser.type(save || createPrompt ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                                      : Fl_Native_File_Chooser::BROWSE_FILE);
    const std::string filter = filterLines(record.filter);
    chooser.filter(filter.c_str());
    chooser.filter_value(record.filterIndex > 0 ? static_cast<int>(record.filterIndex) - 1 : 0);
    std::string name = record.file;
    std::string path;
    for (;;) {
        chooser.preset_file(name.c_str());
        if (chooser.show() != 0)
            return false;
        char absolute[FL_PATH_MAX];
        fl_filename_absolute(absolute, sizeof absolute, chooser.filename());
        path = absolute;
        name = path;
        // A name with wildcards is a pattern to list files by, not a file.
        if (std::strpbrk(fl_filename_name(path.c_str()), "*?[") != nullptr)
            continue;
        if (!hasExtension(path) && record.defaultExtension && *record.defaultExtension)
            path += std::string(".") + record.defaultExtension;
        // A folder is no file to save or open: the chooser shows what is in it.
        if (fl_filename_isdir(path.c_str())) {
            name = path;
            continue;
        }
        if (!fl_filename_isdir(folderOf(path).c_str())) {
            fl_message_title(title);
            fl_alert("%s\nThe folder does not exist.", path.c_str());
            continue;
        }
        const bool present = exists(path);
        if (present && (record.flags & kChooserOverwritePrompt) &&
            !confirm("Confirm Save As", path + " already exists.\nDo you want to replace it?"))
            continue;
        if (!present && createPrompt && !confirm("Confirm Open", path + "\nThe file does not exist. Create it?"))
            continue;
        break;
    }
    // A path that does not fit the caller's buffer fails, as the chooser
    // fails with a buffer too small.
    if (path.size() >= record.maxFile)
        return false;
    std::memcpy(record.file, path.c_str(), path.size() + 1);
    if (record.fileTitle && record.maxFileTitle > 0) {
        const std::string nameOnly = fl_filename_name(path.c_str());
        const std::size_t length = std::min<std::size_t>(nameOnly.size(), record.maxFileTitle - 1);
        std::memcpy(record.fileTitle, nameOnly.c_str(), length);
        record.fileTitle[length] = '\0';
    }
    return true;
}

}  // namespace

bool platformGetSaveFileName(FileDialogRecord& record) { return choose(record, true); }

bool platformGetOpenFileName(FileDialogRecord& record) { return choose(record, false); }

void platformMessageBox(WindowHandle, const char* text, const char* caption, MessageIcon icon)
{
    fl_close = "OK";
    fl_message_title(caption);
    if (icon == MessageIcon::Error)
        fl_alert("%s", text);
    else
        fl_message("%s", text);
}
