#include "shell/program.h"

#include <cmath>

#include "display/fontmanager.h"
#include "model/sitechoice.h"
#include "resources/resource.h"
#include "shell/cnumbers.h"
#include "shell/controldialog.h"
#include "shell/mainwindow.h"
#include "shell/programstate.h"
#include "shell/steptimer.h"

namespace {

constexpr const char* kProgramTitle = "Model Vellomar";

int failStartUp(const char* text)
{
    platformMessageBox(nullptr, text, kProgramTitle, MessageIcon::Error);
    return -1;
}

}  // namespace

Scene currentScene()
{
    return Scene{state.cells,     state.width,       state.height,       state.lastCellI,
                 state.lastCellJ, state.clientWidth, state.clientHeight, fontBase};
}

void presentFrame()
{
    drawScene(currentScene());
    platformSwapBuffers(deviceContext);
    platformValidateWindow(mainWindowHandle);
}

void idlePass(float& timeAccumulator)
{
    if (!state.running)
        return;
    timeAccumulator = timeAccumulator + stepTimer->elapsedSeconds();
    if (!(timeAccumulator >= state.stepInterval))
        return;
    timeAccumulator = 0;
    stepAtRandomSite(state.cells, state.width, state.height, randomState, state.probBelief);
    // Counted in 32 bits that wrap, as the counter of a very long run must.
    state.stepCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(state.stepCount) + 1u);
    char fieldText[50];
    formatInteger(fieldText, state.stepCount);
    platformSetDialogItemText(dialogHandle, IDC_STEP_COUNT, fieldText);
    presentFrame();
}

void restUntilDue(float timeAccumulator)
{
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

int vellomarMain(int showCommand)
{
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
    float timeAccumulator = 0;
    static StepTimer timer;
    stepTimer = &timer;
    stepTimer->start();
    presentFrame();

    PlatformMessage message;
    for (;;) {
        if (platformPeekMessage(message)) {
            if (message.quit)
                break;
            if (platformIsDialogMessage(dialogHandle, message))
                continue;
            platformDispatchMessage(message);
            continue;
        }
        idlePass(timeAccumulator);
        restUntilDue(timeAccumulator);
    }

    deleteRasterFont(fontBase);
    destroyLattice(state.cells);
    state.cells = nullptr;
    return message.exitCode;
}
