#include "shell/controldialog.h"

#include <cstring>
#include <string>

#include "model/lattice.h"
#include "resources/resource.h"
#include "shell/filecommands.h"
#include "shell/plotwindow.h"
#include "shell/program.h"
#include "shell/programstate.h"
#include "text/cnumbers.h"
#include "text/textscan.h"
#include "text/wholecount.h"

namespace {

// A field's text: at most 49 characters and a NUL.
using FieldText = char[50];

void readField(WindowHandle dialog, int id, FieldText& text)
{
    platformGetDialogItemText(dialog, id, text, sizeof text);
}

void setField(WindowHandle dialog, int id, const char* text)
{
    platformSetDialogItemText(dialog, id, text);
}

void setIntegerField(WindowHandle dialog, int id, long long value)
{
    FieldText text;
    formatInteger(text, value);
    setField(dialog, id, text);
}

void setTwoDecimalsField(WindowHandle dialog, int id, double value)
{
    FieldText text;
    formatTwoDecimals(text, value);
    setField(dialog, id, text);
}

// A whole number at the start of the field, as the size fields are read;
// false when it holds none or one outside low to high.
bool readWholeNumber(WindowHandle dialog, int id, std::int64_t low, std::int64_t high, std::int64_t& value)
{
    FieldText text;
    readField(dialog, id, text);
    const char* at = text;
    return scanInteger(at, value) && value >= low && value <= high;
}

void refuseSize(WindowHandle dialog)
{
    platformMessageBox(dialog, "Nieprawidlowy rozmiar sieci", "Parametry", MessageIcon::Error);
}

// The entered size, when both fields hold a number and the size lies within
// the lattice bounds. Otherwise the command is refused with a message.
bool readEnteredSize(WindowHandle dialog, std::int64_t& width, std::int64_t& height)
{
    if (readWholeNumber(dialog, IDC_WIDTH, 1, kMaxLatticeSide, width) &&
        readWholeNumber(dialog, IDC_HEIGHT, 1, kMaxLatticeSide, height) && latticeSizeAllowed(width, height))
        return true;
    refuseSize(dialog);
    return false;
}

// The lattice was replaced or cleared: its plot starts again from here.
void restartSeries()
{
    programState.runRecord.restart(programState.state.cells, programState.state.width, programState.state.height,
                                   programState.state.boundary, programState.state.stepCount);
}

// The size read by readEnteredSize, applied when the lattice can be had;
// otherwise the command is refused with a message and nothing is stored.
bool storeEnteredSize(WindowHandle dialog, std::int64_t width, std::int64_t height)
{
    if (!resizeLattice(programState.state.cells, programState.state.width, programState.state.height, width, height)) {
        refuseSize(dialog);
        return false;
    }
    programState.state.enteredWidth = static_cast<std::int32_t>(width);
    programState.state.enteredHeight = static_cast<std::int32_t>(height);
    return true;
}

constexpr std::uint64_t kMostStepsPerFrame = 1000000000;

// The steps per frame as a count is written for the batch runner's --steps:
// digits with an optional whole exponent ("1000000", "1e6", "5E7"), blanks
// around it allowed; false for anything else or outside 1 to a billion.
bool readStepsPerFrame(WindowHandle dialog, std::uint64_t& steps)
{
    FieldText text;
    readField(dialog, IDC_STEPS_PER_FRAME, text);
    const char* first = text;
    while (isSpace(static_cast<unsigned char>(*first)))
        ++first;
    const char* last = first + std::strlen(first);
    while (last > first && isSpace(static_cast<unsigned char>(last[-1])))
        --last;
    return parseWholeCount(std::string(first, last), steps) && steps >= 1 && steps <= kMostStepsPerFrame;
}

// The probability fields read as cAtof reads, except for the decimal comma
// that Polish users type: the first comma, when no point comes before it,
// stands for the decimal point ("0,7" is 0.7).
float readProbability(WindowHandle dialog, int id)
{
    FieldText text;
    readField(dialog, id, text);
    char* comma = std::strchr(text, ',');
    if (comma && !std::memchr(text, '.', static_cast<std::size_t>(comma - text)))
        *comma = '.';
    return static_cast<float>(cAtof(text));
}

// Refused whole when the size or the steps per frame are refused, so that
// nothing changes; the steps are read after the fields read before them.
void start(WindowHandle dialog, char*)
{
    const float probOne = readProbability(dialog, IDC_PROB_ONE);
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (!readEnteredSize(dialog, width, height))
        return;
    std::uint64_t steps = 0;
    if (!readStepsPerFrame(dialog, steps)) {
        platformMessageBox(dialog, "Nieprawidlowa liczba krokow", "Parametry", MessageIcon::Error);
        return;
    }
    endFrame();
    const Lattice before = programState.state.cells;
    if (!storeEnteredSize(dialog, width, height))
        return;
    // Other edges give the bonds another meaning: the plot starts again, as for a new lattice.
    const Boundary boundary = platformIsDialogItemChecked(dialog, IDC_PERIODIC) ? Boundary::Periodic : Boundary::Open;
    const bool newEdges = boundary != programState.state.boundary;
    programState.state.boundary = boundary;
    if (programState.state.cells != before || newEdges) {
        restartSeries();
        presentPlot();
    }
    programState.state.probOne = probOne;
    programState.state.probBelief = readProbability(dialog, IDC_PROB_BELIEF);
    programState.state.stepsPerFrame = static_cast<std::uint32_t>(steps);
    programState.state.running = true;
    restartStepRate();
}

void stop(WindowHandle, char*)
{
    programState.state.running = false;
    endFrame();
    restartStepRate();
}

void reset(WindowHandle dialog, char*)
{
    programState.state.frameStepsLeft = 0;
    clearLattice(programState.state.cells, programState.state.width, programState.state.height);
    programState.state.stepCount = 0;
    restartSeries();
    setIntegerField(dialog, IDC_STEP_COUNT, 0);
    restartStepRate();
    presentFrame();
}

void randomize(WindowHandle dialog, char*)
{
    const float probOne = readProbability(dialog, IDC_PROB_ONE);
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (!readEnteredSize(dialog, width, height))
        return;
    endFrame();
    if (!storeEnteredSize(dialog, width, height))
        return;
    programState.state.probOne = probOne;
    randomFill(programState.state.cells, programState.state.width, programState.state.height, programState.state.probOne, programState.randomState);
    restartSeries();
    presentFrame();
}

void save(WindowHandle dialog, char* fileName)
{
    saveLatticeFile(dialog, fileName, programState.state.width, programState.state.height, programState.state.cells);
    setField(dialog, IDC_FILE_NAME, fileName);
}

void faster(WindowHandle, char*)
{
    if (programState.state.stepInterval > 0)
        programState.state.stepInterval = static_cast<float>(programState.state.stepInterval - 0.01);
}

void slower(WindowHandle, char*) { programState.state.stepInterval = static_cast<float>(programState.state.stepInterval + 0.01); }

void open(WindowHandle dialog, char* fileName)
{
    endFrame();
    if (openLatticeFile(dialog, fileName))
        restartSeries();
    setField(dialog, IDC_FILE_NAME, fileName);
    setIntegerField(dialog, IDC_WIDTH, programState.state.width);
    setIntegerField(dialog, IDC_HEIGHT, programState.state.height);
    presentFrame();
}

// The box takes effect at once, running or not.
void fillWindow(WindowHandle dialog, char*)
{
    programState.state.fillWindow = platformIsDialogItemChecked(dialog, IDC_FILL_WINDOW);
    presentFrame();
}

void plot(WindowHandle dialog, char*) { openPlotWindow(dialog); }

// The buttons' and the check box's commands by item id; the other items run none.
struct Command {
    unsigned id;
    void (*run)(WindowHandle dialog, char* fileName);
};
constexpr Command kCommands[] = {
    {IDC_START, start},   {IDC_STOP, stop},     {IDC_RESET, reset},   {IDC_RANDOM, randomize},
    {IDC_SAVE, save},     {IDC_FASTER, faster}, {IDC_SLOWER, slower}, {IDC_OPEN, open},
    {IDC_FILL_WINDOW, fillWindow}, {IDC_PLOT, plot},
};

}  // namespace

const DialogEvents dialogEvents{onDialogInit, onDialogCommand};

void onDialogInit(WindowHandle dialog)
{
    setTwoDecimalsField(dialog, IDC_PROB_ONE, programState.state.probOne);
    setField(dialog, IDC_FILE_NAME, "<null>");
    setIntegerField(dialog, IDC_WIDTH, programState.state.enteredWidth);
    setIntegerField(dialog, IDC_HEIGHT, programState.state.enteredHeight);
    setTwoDecimalsField(dialog, IDC_PROB_BELIEF, programState.state.probBelief);
    setIntegerField(dialog, IDC_STEP_COUNT, static_cast<long long>(programState.state.stepCount));
    setIntegerField(dialog, IDC_STEPS_PER_FRAME, programState.state.stepsPerFrame);
    setField(dialog, IDC_STEP_RATE, kStoppedStepRate);
}

void onDialogCommand(WindowHandle dialog, unsigned commandId)
{
    // Made afresh for every command, so no file name carries over to the next.
    char fileNameBuffer[kFileNameBufferSize] = "*.spn";
    for (const Command& command : kCommands)
        if (command.id == commandId)
            command.run(dialog, fileNameBuffer);
}
