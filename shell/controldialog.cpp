#include "shell/controldialog.h"

#include <cstring>

#include "model/lattice.h"
#include "resources/resource.h"
#include "shell/cnumbers.h"
#include "shell/filecommands.h"
#include "shell/program.h"
#include "shell/programstate.h"
#include "text/textscan.h"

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

// The entered size, applied only when both fields hold a number and the size
// lies within the lattice bounds and can be allocated. Otherwise the command
// is refused with a message and nothing is stored.
bool applyEnteredSize(WindowHandle dialog)
{
    FieldText widthText;
    FieldText heightText;
    readField(dialog, IDC_WIDTH, widthText);
    readField(dialog, IDC_HEIGHT, heightText);
    const char* widthAt = widthText;
    const char* heightAt = heightText;
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (!scanInteger(widthAt, width) || !scanInteger(heightAt, height) ||
        !resizeLattice(state.cells, state.width, state.height, width, height)) {
        platformMessageBox(dialog, "Nieprawidlowy rozmiar sieci", "Parametry", MessageIcon::Error);
        return false;
    }
    state.enteredWidth = static_cast<std::int32_t>(width);
    state.enteredHeight = static_cast<std::int32_t>(height);
    return true;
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

void start(WindowHandle dialog, char*)
{
    const float probOne = readProbability(dialog, IDC_PROB_ONE);
    if (!applyEnteredSize(dialog))
        return;
    state.probOne = probOne;
    state.probBelief = readProbability(dialog, IDC_PROB_BELIEF);
    state.running = true;
}

void stop(WindowHandle, char*) { state.running = false; }

void reset(WindowHandle dialog, char*)
{
    clearLattice(state.cells, state.width, state.height);
    state.stepCount = 0;
    setIntegerField(dialog, IDC_STEP_COUNT, state.stepCount);
    presentFrame();
}

void randomize(WindowHandle dialog, char*)
{
    const float probOne = readProbability(dialog, IDC_PROB_ONE);
    if (!applyEnteredSize(dialog))
        return;
    state.probOne = probOne;
    randomFill(state.cells, state.width, state.height, state.probOne, randomState);
    presentFrame();
}

void save(WindowHandle dialog, char* fileName)
{
    saveLatticeFile(dialog, fileName, state.width, state.height, state.cells);
    setField(dialog, IDC_FILE_NAME, fileName);
}

void faster(WindowHandle, char*)
{
    if (state.stepInterval > 0)
        state.stepInterval = static_cast<float>(state.stepInterval - 0.01);
}

void slower(WindowHandle, char*) { state.stepInterval = static_cast<float>(state.stepInterval + 0.01); }

void open(WindowHandle dialog, char* fileName)
{
    openLatticeFile(dialog, fileName);
    setField(dialog, IDC_FILE_NAME, fileName);
    setIntegerField(dialog, IDC_WIDTH, state.width);
    setIntegerField(dialog, IDC_HEIGHT, state.height);
    presentFrame();
}

// The buttons' commands by item id; the other items run none.
struct Command {
    unsigned id;
    void (*run)(WindowHandle dialog, char* fileName);
};
constexpr Command kCommands[] = {
    {IDC_START, start},   {IDC_STOP, stop},     {IDC_RESET, reset},   {IDC_RANDOM, randomize},
    {IDC_SAVE, save},     {IDC_FASTER, faster}, {IDC_SLOWER, slower}, {IDC_OPEN, open},
};

}  // namespace

const DialogEvents dialogEvents{onDialogInit, onDialogCommand};

void onDialogInit(WindowHandle dialog)
{
    setTwoDecimalsField(dialog, IDC_PROB_ONE, state.probOne);
    setField(dialog, IDC_FILE_NAME, "<null>");
    setIntegerField(dialog, IDC_WIDTH, state.enteredWidth);
    setIntegerField(dialog, IDC_HEIGHT, state.enteredHeight);
    setTwoDecimalsField(dialog, IDC_PROB_BELIEF, state.probBelief);
    setIntegerField(dialog, IDC_STEP_COUNT, state.stepCount);
}

void onDialogCommand(WindowHandle dialog, unsigned commandId)
{
    // Made afresh for every command, so no file name carries over to the next.
    char fileNameBuffer[kFileNameBufferSize] = "*.spn";
    for (const Command& command : kCommands)
        if (command.id == commandId)
            command.run(dialog, fileNameBuffer);
}
