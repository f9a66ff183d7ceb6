#include "shell/program.h"

#include <cmath>
#include <cstring>

#include "display/fontmanager.h"
#include "resources/resource.h"
#include "shell/cnumbers.h"
#include "shell/controldialog.h"
#include "shell/mainwindow.h"
#include "shell/plotwindow.h"
#include "shell/programstate.h"
#include "shell/steptimer.h"

namespace {

constexpr const char* kProgramTitle = "Model Vellomar";

bool failStartUp(const char* text)
{
    platformMessageBox(nullptr, text, kProgramTitle, MessageIcon::Error);
    return false;
}

double secondsSinceStart() { return stepTimer->secondsSinceStart(); }

void showStepRate(std::uint64_t stepsTaken)
{
    double rate = 0;
    if (!frameStepper.countForRate(stepsTaken, secondsSinceStart(), rate))
        return;
    char text[50];
    formatInteger(text, std::llround(rate));
    std::strcat(text, "/s");
    platformSetDialogItemText(dialogHandle, IDC_STEP_RATE, text);
}

}  // namespace

Scene currentScene()
{
    return Scene{state.cells,       state.width,        state.height, state.lastCellI,     state.lastCellJ,
                 state.clientWidth, state.clientHeight, fontBase,     state.fillWindow};
}

void presentFrame()
{
    // Without a context the GL calls would do nothing; the picture's fill would still cost.
    if (glContext)
        drawScene(currentScene());
    platformSwapBuffers(deviceContext);
    platformValidateWindow(mainWindowHandle);
    presentPlot();
}

void showStepCount()
{
    char text[50];
    // In full: a count stays below 2^63 for centuries at any speed.
    formatInteger(text, static_cast<long long>(state.stepCount));
    platformSetDialogItemText(dialogHandle, IDC_STEP_COUNT, text);
}

void restartStepRate()
{
    frameStepper.restartRate(secondsSinceStart());
    // Running, the last rate stands until the next second has been counted.
    if (!state.running)
        platformSetDialogItemText(dialogHandle, IDC_STEP_RATE, kStoppedStepRate);
}

void idlePass(float& timeAccumulator)
{
    if (!state.running)
        return;
    if (state.frameStepsLeft == 0) {
        timeAccumulator = timeAccumulator + stepTimer->elapsedSeconds();
        if (!(timeAccumulator >= state.stepInterval))
            return;
        timeAccumulator = 0;
        state.frameStepsLeft = state.stepsPerFrame;
        programState.framePictureSeconds = secondsSinceStart();
    }
    SimulationState& simulation = programState.state;
    RunRecord& record = programState.runRecord;
    record.follow(simulation.cells, simulation.width, simulation.height, simulation.stepCount);
    const std::uint64_t taken = programState.frameStepper.takeSlice(
        simulation.frameStepsLeft, simulation.cells, simulation.width, simulation.height, simulation.probBelief,
        programState.randomState, secondsSinceStart, &record.observables());
    state.frameStepsLeft -= taken;
    state.stepCount += taken;
    showStepRate(taken);
    if (simulation.frameStepsLeft == 0)
        record.sample(simulation.stepCount);
    if (state.frameStepsLeft > 0) {
        // A long frame shows where it stands now and then, so the picture
        // does not seem frozen; the steps it takes stay the same.
        const double now = secondsSinceStart();
        if (now - programState.framePictureSeconds < kFramePictureSeconds)
            return;
        programState.framePictureSeconds = now;
    }
    showStepCount();
    presentFrame();
}

void endFrame()
{
    if (state.frameStepsLeft == 0)
        return;
    state.frameStepsLeft = 0;
    programState.runRecord.sample(programState.state.stepCount);
    showStepCount();
    presentFrame();
}

void restUntilDue(float timeAccumulator)
{
    if (state.frameStepsLeft > 0)
        return;
    if (!state.running || std::isnan(state.stepInterval)) {
        platformWaitMessage(kWaitWithoutLimit);
        return;
    }
    if (!(state.stepInterval > 0))
        return;
    const double due =
        static_cast<double>(state.stepInterval) - timeAccumulator - stepTimer->secondsSincePrevious();
    if (due > 0)
        platformWaitMessage(due);
}

bool startProgram(int showCommand, int& exitCode)
{
    exitCode = -1;
    if (!platformRegisterMainWindowClass(mainWindowEvents))
        return failStartUp("Program wymaga Windows NT!");
    mainWindowHandle = platformCreateMainWindow();
    if (!mainWindowHandle)
        return failStartUp("Nie mozna utworzyc okna programu");
    platformShowMainWindow(mainWindowHandle, showCommand);
    dialogHandle = platformCreateControlDialog(mainWindowHandle, dialogEvents);
    if (!dialogHandle)
        return failStartUp("Nie mozna utworzyc okna Parametry");
    fontBase = createRasterFont("Arial", 14, deviceContext);
    state.cells = createLattice(state.width, state.height, 0);
    timeAccumulator = 0;
    static StepTimer timer;
    stepTimer = &timer;
    stepTimer->start();
    presentFrame();
    return true;
}

bool loopTurn(int& exitCode)
{
    PlatformMessage message;
    while (platformPeekMessage(message)) {
        if (message.quit) {
            exitCode = message.exitCode;
            return false;
        }
        if (!platformIsDialogMessage(dialogHandle, message))
            platformDispatchMessage(message);
    }
    idlePass(timeAccumulator);
    restUntilDue(timeAccumulator);
    return true;
}

void shutDownProgram()
{
    releasePlotWindow();
    deleteRasterFont(fontBase);
    destroyLattice(state.cells);
    state.cells = nullptr;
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
