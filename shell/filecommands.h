#pragma once
#include <cstdint>

#include "model/lattice.h"
#include "model/observedseries.h"
#include "platform/platform.h"
#include "shell/programstate.h"

// The choosers share ProgramState::fileDialogRecord, filled once by
// initFileDialogs; each chooser call sets its owner, buffers and flags again.
void initFileDialogs(WindowHandle owner);
// True when the user confirmed a name; it then stands in fileName as a full path.
bool chooseSaveFile(WindowHandle owner, char* fileName);
bool chooseOpenFile(WindowHandle owner, char* fileName);

// "Zapisz": asks for a name and writes the lattice there; a failed write is
// reported with "Blad zapisu pliku" and leaves an existing file untouched.
void saveLatticeFile(WindowHandle owner, char* fileName, std::uint32_t width, std::uint32_t height,
                     Lattice cells);
// "Otworz": asks for a name and reads it into `state`; a file that cannot be
// opened, or anything but a plain file (a folder, a pipe, a device), is
// reported with "Blad otwarcia pliku" at once, a size outside
// the lattice bounds with "Nieprawidlowy rozmiar sieci". True when the
// lattice was read into, whole or in part.
bool openLatticeFile(WindowHandle owner, char* fileName);
// The plot's "Zapisz CSV": asks for a name in the chooser of ".csv" files
// and writes the series there as saveLatticeFile writes a lattice.
void saveSeriesFile(WindowHandle owner, char* fileName, const ObservedSeries& series);
