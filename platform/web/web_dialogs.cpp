// Web backend: the message box as a modal box on the page, Zapisz (and the
// plot's Zapisz CSV) as a download of the written file, and Otworz through the browser's file picker.
// The files live in the page's memory only; nothing is uploaded anywhere.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"

namespace {

// The names the browser's save dialog starts from: the lattice, and the
// plot's series, by the extension the chooser gives a name.
constexpr const char* kDownloadName = "siec.spn";
constexpr const char* kSeriesDownloadName = "przebieg.csv";

const char* downloadName(const FileDialogRecord& record)
{
    const bool series = record.defaultExtension && std::strcmp(record.defaultExtension, "csv") == 0;
    return series ? kSeriesDownloadName : kDownloadName;
}

bool confirmName(FileDialogRecord& record, const std::string& path)
{
    if (!record.file || path.size() + 1 > record.maxFile)
        return false;
    std::memcpy(record.file, path.c_str(), path.size() + 1);
    if (record.fileTitle && record.maxFileTitle > 0) {
        const std::string title = std::filesystem::path(path).filename().string();
        const std::size_t length = std::min<std::size_t>(title.size(), record.maxFileTitle - 1);
        title.copy(record.fileTitle, length);
        record.fileTitle[length] = '\0';
    }
    return true;
}

}  // namespace

// Called by the page once the user has picked a file for Otworz: where in the
// page's memory it keeps the file's bytes, under the file's own name, for the
// reader to open.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vellomarPickedFilePath(const char* name)
{
    static std::string path;
    mkdir(kPickedFolder, 0755);
    path = std::string(kPickedFolder) + "/" + std::filesystem::path(name).filename().string();
    return path.c_str();
}

void platformMessageBox(WindowHandle, const char* text, const char* caption, MessageIcon icon)
{
    webShowMessage(text, caption ? caption : "", icon == MessageIcon::Error ? 1 : 0);
}

bool webMessageBoxOpen() { return webMessageShown() != 0; }

bool platformGetSaveFileName(FileDialogRecord& record)
{
    mkdir(kDownloadFolder, 0755);
    return confirmName(record, std::string(kDownloadFolder) + "/" + downloadName(record));
}

// The file was picked before the command came: the page asks first, then sends Otworz.
bool platformGetOpenFileName(FileDialogRecord& record)
{
    char picked[1024];
    return webTakePickedFile(picked, sizeof picked) && confirmName(record, picked);
}

void webOfferDownloads()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(kDownloadFolder, error)) {
        // Only a finished save carries the name; a pending file of a failed one is dropped.
        if (entry.path().filename() != kDownloadName && entry.path().filename() != kSeriesDownloadName)
            continue;
        webOfferDownload(entry.path().filename().c_str(), entry.path().c_str());
    }
    std::filesystem::remove_all(kDownloadFolder, error);
}
