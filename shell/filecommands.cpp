#include "shell/filecommands.h"

#include <filesystem>
#include <fstream>

#include "files/latticefile.h"
#include "text/printable.h"

namespace {

void prepareChooser(WindowHandle owner, char* fileName, char* titleBuffer, std::uint32_t flags)
{
    programState.fileDialogRecord.owner = owner;
    programState.fileDialogRecord.file = fileName;
    programState.fileDialogRecord.fileTitle = titleBuffer;
    programState.fileDialogRecord.flags = flags;
}

}  // namespace

void initFileDialogs(WindowHandle owner)
{
    programState.fileDialogRecord = FileDialogRecord{};
    programState.fileDialogRecord.owner = owner;
    programState.fileDialogRecord.filter = "SPN Files (*.SPN)\0*.spn\0";
    programState.fileDialogRecord.filterIndex = 0;
    programState.fileDialogRecord.maxFile = kFileNameBufferSize;
    programState.fileDialogRecord.maxFileTitle = kFileNameBufferSize;
    programState.fileDialogRecord.flags = 0;
    programState.fileDialogRecord.defaultExtension = "spn";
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

void openLatticeFile(WindowHandle owner, char* fileName)
{
    if (!chooseOpenFile(owner, fileName))
        return;
    // Only a plain file: opening a pipe would wait for a writer, and the
    // program with it.
    std::error_code notFound;
    std::ifstream file;
    if (std::filesystem::is_regular_file(fileName, notFound))
        file.open(fileName, std::ios::binary);
    if (!file.is_open()) {
        platformMessageBox(owner, "Blad otwarcia pliku", printable(fileName).c_str(), MessageIcon::None);
        return;
    }
    if (readLatticeFile(file, programState.state.cells, programState.state.width, programState.state.height) == ReadResult::SizeRefused)
        platformMessageBox(owner, "Nieprawidlowy rozmiar sieci", printable(fileName).c_str(),
                           MessageIcon::Error);
}
