/*
 * Runs the platform's save and open choosers over the one chooser record kept in programState,
 * then writes the lattice or the plot's series, or reads a lattice straight into
 * programState.state, reporting failures in a message box. initFileDialogs fills the record once,
 * when the main window is created. prepareChooser then sets its owner, buffers, flags, filter and
 * extension again before each chooser call, so that one kind's settings never linger into the next
 * call. The caller's fileName buffer is both the text the chooser starts with (such as "*.spn")
 * and the place the chosen name comes back in.
 */
#include "shell/filecommands.h"

#include <filesystem>
#include <fstream>

#include "files/latticefile.h"
#include "files/seriesfile.h"
#include "text/printable.h"

namespace {

// The choosers' filter and the extension a name typed without one gets.
struct FileKind {
    // Description and pattern pairs, each ended by a NUL; the literal's own closing NUL ends the
    // list.
    const char* filter;
    const char* defaultExtension;
};
constexpr FileKind kLatticeFiles{"SPN Files (*.SPN)\0*.spn\0", "spn"};
constexpr FileKind kSeriesFiles{"CSV Files (*.CSV)\0*.csv\0", "csv"};

// Sets the filter and extension too, defaulting to lattice files, so a lattice chooser that
// follows the series chooser gets the ".spn" filter back.
void prepareChooser(WindowHandle owner, char* fileName, char* titleBuffer, std::uint32_t flags,
                    const FileKind& kind = kLatticeFiles)
{
    programState.fileDialogRecord.filter = kind.filter;
    programState.fileDialogRecord.defaultExtension = kind.defaultExtension;
    programState.fileDialogRecord.owner = owner;
    programState.fileDialogRecord.file = fileName;
    programState.fileDialogRecord.fileTitle = titleBuffer;
    programState.fileDialogRecord.flags = flags;
}

}  // namespace

void initFileDialogs(WindowHandle owner)
{
    // Cleared first, so that fields set nowhere else start out empty.
    programState.fileDialogRecord = FileDialogRecord{};
    programState.fileDialogRecord.owner = owner;
    programState.fileDialogRecord.filter = kLatticeFiles.filter;
    programState.fileDialogRecord.filterIndex = 0;
    // The chooser may write up to this many characters, so every name and title buffer handed to
    // it must be at least this long.
    programState.fileDialogRecord.maxFile = kFileNameBufferSize;
    programState.fileDialogRecord.maxFileTitle = kFileNameBufferSize;
    programState.fileDialogRecord.flags = 0;
    programState.fileDialogRecord.defaultExtension = kLatticeFiles.defaultExtension;
}

bool chooseSaveFile(WindowHandle owner, char* fileName)
{
    prepareChooser(owner, fileName, programState.saveTitleBuffer, kChooserOverwritePrompt);
    return platformGetSaveFileName(programState.fileDialogRecord);
}

bool chooseOpenFile(WindowHandle owner, char* fileName)
{
    prepareChooser(owner, fileName, programState.openTitleBuffer, kChooserHideReadOnly | kChooserCreatePrompt);
    return platformGetOpenFileName(programState.fileDialogRecord);
}

void saveLatticeFile(WindowHandle owner, char* fileName, std::uint32_t width, std::uint32_t height,
                     Lattice cells)
{
    if (!chooseSaveFile(owner, fileName))
        return;
    if (!writeLatticeFile(fileName, width, height, cells))
        platformMessageBox(owner, "Blad zapisu pliku", printable(fileName).c_str(), MessageIcon::Error);
}

void saveSeriesFile(WindowHandle owner, char* fileName, const ObservedSeries& series)
{
    prepareChooser(owner, fileName, programState.saveTitleBuffer, kChooserOverwritePrompt, kSeriesFiles);
    if (!platformGetSaveFileName(programState.fileDialogRecord))
        return;
    if (!writeSeriesFile(fileName, series))
        platformMessageBox(owner, "Blad zapisu pliku", printable(fileName).c_str(), MessageIcon::Error);
}

bool openLatticeFile(WindowHandle owner, char* fileName)
{
    // A cancelled chooser returns false and leaves the lattice untouched, so the caller does not
    // restart the plot series.
    if (!chooseOpenFile(owner, fileName))
        return false;
    // Only a plain file: opening a pipe would wait for a writer, and the
    // program with it.
    std::error_code notFound;
    std::ifstream file;
    // The error_code overload does not throw; an unreadable path makes it return false, and the
    // file then stays closed and is reported like a missing one.
    if (std::filesystem::is_regular_file(fileName, notFound))
        file.open(fileName, std::ios::binary);
    if (!file.is_open()) {
        platformMessageBox(owner, "Blad otwarcia pliku", printable(fileName).c_str(), MessageIcon::None);
        return false;
    }
    // Reads into the live lattice and size. Any result but SizeRefused counts as read, even a
    // partial one, so the caller restarts the series over whatever was loaded.
    const ReadResult read = readLatticeFile(file, programState.state.cells, programState.state.width, programState.state.height);
    if (read == ReadResult::SizeRefused)
        platformMessageBox(owner, "Nieprawidlowy rozmiar sieci", printable(fileName).c_str(),
                           MessageIcon::Error);
    return read != ReadResult::SizeRefused;
}
