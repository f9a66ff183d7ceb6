#include "shell/mainwindow.h"

#include "display/latticepicture.h"
#include "display/latticeview.h"
#include "shell/filecommands.h"
#include "shell/program.h"
#include "shell/programstate.h"

const MainWindowEvents mainWindowEvents{onMainWindowCreate, onMainWindowDestroy, onMainWindowSize,
                                        onMainWindowPaint, onMainWindowLeftPress};

bool cellUnderPointer(std::uint32_t x, std::uint32_t y, CellIndex& cell)
{
    const GridGeometry grid =
        computeGridGeometry(state.clientWidth, state.clientHeight, state.width, state.height, state.fillWindow);
    return cellAlongAxis(x - grid.marginX, grid.cellWidth, grid.areaWidth, state.width, grid.evenAcross, cell.i) &&
           cellAlongAxis(state.clientHeight - 1 - y - grid.marginY, grid.cellHeight, grid.areaHeight,
                         state.height, grid.evenUp, cell.j);
}

void onMainWindowCreate(WindowHandle window)
{
    deviceContext = platformGetDeviceContext(window);
    setupPixelFormat(deviceContext);
    glContext = platformCreateGlContext(deviceContext);
    platformMakeCurrent(deviceContext, glContext);
    forgetLatticeTexture();
    initFileDialogs(window);
}

void onMainWindowDestroy()
{
    platformMakeCurrent(deviceContext, nullptr);
    platformDeleteGlContext(glContext);
    glContext = nullptr;
    platformPostQuit(0);
}

void onMainWindowSize(std::uint32_t clientWidth, std::uint32_t clientHeight)
{
    state.clientWidth = clientWidth;
    state.clientHeight = clientHeight;
    // The window is not meant to change size, but a window manager may
    // resize it anyway.
    setViewport(clientWidth, clientHeight);
}

void onMainWindowPaint(WindowHandle window)
{
    platformSwapBuffers(deviceContext);
    platformValidateWindow(window);
}

void onMainWindowLeftPress(std::uint32_t x, std::uint32_t y)
{
    CellIndex cell;
    if (cellUnderPointer(x, y, cell)) {
        if (cell.i < state.width && cell.j < state.height) {
            // Through the run's observables, so that the plot shows the flip.
            const SimulationState& simulation = programState.state;
            RunRecord& record = programState.runRecord;
            record.follow(simulation.cells, simulation.width, simulation.height, simulation.stepCount);
            record.flipCell(cell.i, cell.j, simulation.stepCount);
        }
        state.lastCellI = static_cast<std::int32_t>(cell.i);
        state.lastCellJ = static_cast<std::int32_t>(cell.j);
    }
    presentFrame();
}
