#pragma once
#include <cstdint>

#include "model/lattice.h"
#include "model/persuasion.h"
#include "model/random.h"
#include "platform/platform.h"
#include "shell/framestepper.h"
#include "shell/runrecord.h"
#include "shell/steptimer.h"

// Size of a file-name buffer handed to the choosers, the NUL included.
constexpr std::uint32_t kFileNameBufferSize = 260;

// The simulation's settings and state, with the values they have at program start.
struct SimulationState {
    std::uint32_t width = kStartLatticeSide;
    std::uint32_t height = kStartLatticeSide;
    Lattice cells = nullptr;
    std::int32_t enteredWidth = kStartLatticeSide;
    std::int32_t enteredHeight = kStartLatticeSide;
    float probOne = 0.5f;
    // The probability of persuasion every step uses (persuasionStep).
    float probBelief = kAlwaysPersuades;
    // The edges the steps take (the "Brzegi periodyczne" box, read by Start).
    Boundary boundary = Boundary::Open;
    float stepInterval = 0.005f;
    bool running = false;
    // Counted in 64 bits, which no run reaches the end of.
    std::uint64_t stepCount = 0;
    // The steps an idle pass takes when a step is due (field 1020), and those
    // of the frame in progress still to take (0: no frame in progress).
    std::uint32_t stepsPerFrame = 1;
    std::uint64_t frameStepsLeft = 0;
    std::int32_t lastCellI = 0;
    std::int32_t lastCellJ = 0;
    std::uint32_t clientWidth = 0;
    std::uint32_t clientHeight = 0;
    // Whether small cells are spread over the whole area between the margins
    // (the "Wypelnij okno" box) rather than drawn whole pixels a cell.
    bool fillWindow = false;
};

// The plot window "Przebieg": made on the first "Wykres", hidden by its
// close box, with a GL context and raster font of its own.
struct PlotWindowState {
    WindowHandle window = nullptr;
    DeviceContext deviceContext = nullptr;
    GlContext glContext = nullptr;
    std::uint32_t fontBase = 0;
    std::uint32_t clientWidth = 0;
    std::uint32_t clientHeight = 0;
    bool shown = false;
    bool logTime = false;
};

// Everything the desktop program keeps for the whole process, in one record:
// a reader finds it in one place, and a test puts back a fresh process with
// one assignment (after releasing the lattice). What else outlives a call is
// a cache that holds nothing a run or a picture depends on, so a reset need
// not touch it: the lattice picture's texture (made again with a new GL
// context) and scratch buffers (display/latticepicture.cpp), and the fonts
// of platform/freetype.
struct ProgramState {
    SimulationState state;
    std::uint32_t randomState = kGeneratorStart;

    // The user-interface handles.
    WindowHandle mainWindowHandle = nullptr;
    WindowHandle dialogHandle = nullptr;
    DeviceContext deviceContext = nullptr;
    GlContext glContext = nullptr;
    // The timer the steps are paced by: the program's own, started at
    // start-up, or one a test hands in.
    StepTimer* stepTimer = nullptr;
    StepTimer programTimer;
    // The idle pass's gathered time, kept from one turn of the main loop to the next.
    float timeAccumulator = 0;
    // When the frame in progress last showed its count and picture (its
    // start, or the last picture it showed on the way), in the step timer's
    // seconds since start-up.
    double framePictureSeconds = 0;
    // The raster font's base; 0 for no font.
    std::uint32_t fontBase = 0;

    // The counter value of the previous StepTimer::elapsedSeconds call,
    // shared by every timer, and whether it has been set.
    std::int64_t previousCount = 0;
    bool previousCountSet = false;

    // The slices of the frames' steps, and the rate they are taken at.
    FrameStepper frameStepper;

    // The observables of the run and their series, and the window that plots them.
    RunRecord runRecord;
    PlotWindowState plotWindow;

    // The record shared by the Save As and Open choosers, filled once by
    // initFileDialogs, and each chooser's buffer for the chosen name without
    // its folder.
    FileDialogRecord fileDialogRecord;
    char saveTitleBuffer[kFileNameBufferSize] = {};
    char openTitleBuffer[kFileNameBufferSize] = {};
};

// The one record, named at every use.
extern ProgramState programState;
