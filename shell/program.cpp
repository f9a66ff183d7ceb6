/*
 * Drives the desktop program from start-up to exit, with all of its state kept in programState.
 * startProgram makes the main window, the control dialog, the raster font and the start lattice,
 * starts the step timer and draws once. Each loopTurn then handles the waiting messages, takes one
 * idle pass and rests until a frame is due, and shutDownProgram releases what start-up made. A
 * frame's steps are spread over idle passes while frameStepsLeft counts down, and every
 * presentFrame also redraws the plot window.
 */
#include "shell/program.h"

#include <cmath>
#include <cstring>

#include "display/fontmanager.h"
#include "resources/resource.h"
#include "shell/controldialog.h"
#include "shell/mainwindow.h"
#include "shell/plotwindow.h"
#include "shell/programstate.h"
#include "shell/steptimer.h"
#include "text/cnumbers.h"

namespace {

constexpr const char* kProgramTitle = "Model Vellomar";

// Reports a start-up failure in an error box with no owner window and gives false, so startProgram
// can fail in a single return statement.
bool failStartUp(const char* text)
{
    platformMessageBox(nullptr, text, kProgramTitle, MessageIcon::Error);
    return false;
}

double secondsSinceStart() { return programState.stepTimer->secondsSinceStart(); }

// Every slice's steps go to the frame stepper's rate count. The field changes only when
// countForRate gives true, and then shows that rate rounded to a whole number with "/s" after it.
void showStepRate(std::uint64_t stepsTaken)
{
    double rate = 0;
    if (!programState.frameStepper.countForRate(stepsTaken, secondsSinceStart(), rate))
        return;
    char text[50];
    formatInteger(text, std::llround(rate));
    std::strcat(text, "/s");
    platformSetDialogItemText(programState.dialogHandle, IDC_STEP_RATE, text);
}

}  // namespace

Scene currentScene()
{
    return Scene{programState.state.cells,       programState.state.width,        programState.state.height, programState.state.lastCellI,     programState.state.lastCellJ,
                 programState.state.clientWidth, programState.state.clientHeight, programState.fontBase,     programState.state.fillWindow};
}

void presentFrame()
{
    // Without a context the GL calls would do nothing; the picture's fill would still cost.
    if (programState.glContext)
        drawScene(currentScene());
    platformSwapBuffers(programState.deviceContext);
    platformValidateWindow(programState.mainWindowHandle);
    presentPlot();
}

void showStepCount()
{
    char text[50];
    // In full: a count stays below 2^63 for centuries at any speed.
    formatInteger(text, static_cast<long long>(programState.state.stepCount));
    platformSetDialogItemText(programState.dialogHandle, IDC_STEP_COUNT, text);
}

void restartStepRate()
{
    programState.frameStepper.restartRate(secondsSinceStart());
    // Running, the last rate stands until the next second has been counted.
    if (!programState.state.running)
        platformSetDialogItemText(programState.dialogHandle, IDC_STEP_RATE, kStoppedStepRate);
}

void idlePass(float& gathered)
{
    if (!programState.state.running)
        return;
    // With no frame in progress, the seconds since the previous elapsedSeconds call are gathered,
    // and a frame starts only once they reach stepInterval. The negated test keeps a NaN interval
    // from ever starting a frame, since any comparison with NaN is false. Example: with an
    // interval of 0.005 and passes 0.002 s apart, the sum goes 0.002, 0.004, 0.006, so the frame
    // starts on the third pass and the gathered time drops back to 0.
    if (programState.state.frameStepsLeft == 0) {
        // elapsedSeconds is called only here, so the previous count stands still while a frame is
        // in progress; the time its slices took is gathered on the first pass after the frame
        // ends.
        gathered = gathered + programState.stepTimer->elapsedSeconds();
        if (!(gathered >= programState.state.stepInterval))
            return;
        gathered = 0;
        programState.state.frameStepsLeft = programState.state.stepsPerFrame;
        programState.framePictureSeconds = secondsSinceStart();
    }
    SimulationState& simulation = programState.state;
    RunRecord& record = programState.runRecord;
    // Following before stepping restarts the record when the lattice was made anew, resized or
    // given other edges, so the observables handed to the engine describe these cells.
    record.follow(simulation.cells, simulation.width, simulation.height, simulation.boundary, simulation.stepCount);
    // The engine gets the steps still left in the frame and the function that reads seconds since
    // start, and returns how many steps it took in this slice.
    const std::uint64_t taken = programState.frameStepper.takeSlice(
        simulation.frameStepsLeft, simulation.cells, simulation.width, simulation.height, simulation.probBelief,
        simulation.boundary, programState.randomState, secondsSinceStart, &record.observables());
    programState.state.frameStepsLeft -= taken;
    programState.state.stepCount += taken;
    showStepRate(taken);
    if (simulation.frameStepsLeft == 0)
        record.sample(simulation.stepCount);
    if (programState.state.frameStepsLeft > 0) {
        // A long frame shows where it stands now and then, so the picture
        // does not seem frozen; the steps it takes stay the same.
        const double now = secondsSinceStart();
        // Within a frame, the count and picture wait until kFramePictureSeconds have passed since
        // the last picture. Example: for a frame begun at 1.00 s, a slice ending at 1.15 s returns
        // here, while one ending at 1.21 s shows both and moves the mark to 1.21.
        if (now - programState.framePictureSeconds < kFramePictureSeconds)
            return;
        programState.framePictureSeconds = now;
    }
    showStepCount();
    presentFrame();
}

void endFrame()
{
    // Cutting a frame short samples the series at the count reached, so the plot has a point where
    // the frame stopped. With no frame in progress, nothing is sampled or drawn.
    if (programState.state.frameStepsLeft == 0)
        return;
    programState.state.frameStepsLeft = 0;
    programState.runRecord.sample(programState.state.stepCount);
    showStepCount();
    presentFrame();
}

void restUntilDue(float gathered)
{
    if (programState.state.frameStepsLeft > 0)
        return;
    if (!programState.state.running || std::isnan(programState.state.stepInterval)) {
        platformWaitMessage(kWaitWithoutLimit);
        return;
    }
    if (!(programState.state.stepInterval > 0))
        return;
    // The wait is the interval less the gathered time and less what has passed since the previous
    // elapsedSeconds call, read without moving it. Example: an interval of 0.005 with 0.003
    // gathered and 0.001 since then leaves at most 0.001 s, and any message cuts the wait short.
    const double due =
        static_cast<double>(programState.state.stepInterval) - gathered - programState.stepTimer->secondsSincePrevious();
    if (due > 0)
        platformWaitMessage(due);
}

bool startProgram(int showCommand, int& exitCode)
{
    // A start-up that fails returns with -1 as the exit code.
    exitCode = -1;
    if (!platformRegisterMainWindowClass(mainWindowEvents))
        return failStartUp("Program wymaga Windows NT!");
    programState.mainWindowHandle = platformCreateMainWindow();
    if (!programState.mainWindowHandle)
        return failStartUp("Nie mozna utworzyc okna programu");
    platformShowMainWindow(programState.mainWindowHandle, showCommand);
    programState.dialogHandle = platformCreateControlDialog(programState.mainWindowHandle, dialogEvents);
    if (!programState.dialogHandle)
        return failStartUp("Nie mozna utworzyc okna Parametry");
    programState.fontBase = createRasterFont("Arial", 14, programState.deviceContext);
    programState.state.cells = createLattice(programState.state.width, programState.state.height, 0);
    programState.timeAccumulator = 0;
    programState.stepTimer = &programState.programTimer;
    programState.stepTimer->start();
    presentFrame();
    return true;
}

bool loopTurn(int& exitCode)
{
    PlatformMessage message;
    // Every waiting message is handled before stepping. Messages the dialog takes are not
    // dispatched again, and a quit message ends the loop with its exit code.
    while (platformPeekMessage(message)) {
        if (message.quit) {
            exitCode = message.exitCode;
            return false;
        }
        if (!platformIsDialogMessage(programState.dialogHandle, message))
            platformDispatchMessage(message);
    }
    idlePass(programState.timeAccumulator);
    restUntilDue(programState.timeAccumulator);
    return true;
}

void shutDownProgram()
{
    releasePlotWindow();
    deleteRasterFont(programState.fontBase);
    destroyLattice(programState.state.cells);
    programState.state.cells = nullptr;
}

int vellomarMain(int showCommand)
{
    int exitCode = 0;
    if (!startProgram(showCommand, exitCode))
        return exitCode;
    while (loopTurn(exitCode)) {
    }
    shutDownProgram();
    return exitCode;
}
