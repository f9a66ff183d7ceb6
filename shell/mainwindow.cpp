/*
 * Handles the main window's events. On creation it makes the window's OpenGL context current and
 * prepares the file choosers. On destruction it releases the context and ends the message loop. It
 * records the client size and viewport on resize, shows the already drawn back buffer on paint,
 * and flips the cell under a left click. A click is mapped to a cell through the same grid
 * geometry the lattice picture is drawn with.
 */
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
        computeGridGeometry(programState.state.clientWidth, programState.state.clientHeight, programState.state.width, programState.state.height, programState.state.fillWindow);
    // Rows count from the bottom, so y is turned over first: with a client height of 400, y = 0
    // becomes 399, the top row. A pointer left of or below the margin wraps to a huge unsigned
    // value.
    return cellAlongAxis(x - grid.marginX, grid.cellWidth, grid.areaWidth, programState.state.width, grid.evenAcross, cell.i) &&
           cellAlongAxis(programState.state.clientHeight - 1 - y - grid.marginY, grid.cellHeight, grid.areaHeight,
                         programState.state.height, grid.evenUp, cell.j);
}

void onMainWindowCreate(WindowHandle window)
{
    programState.deviceContext = platformGetDeviceContext(window);
    setupPixelFormat(programState.deviceContext);
    programState.glContext = platformCreateGlContext(programState.deviceContext);
    platformMakeCurrent(programState.deviceContext, programState.glContext);
    // The context is new, so the picture's texture record is dropped before anything is drawn in
    // it.
    forgetLatticeTexture();
    initFileDialogs(window);
}

void onMainWindowDestroy()
{
    // The context is made not current before it is deleted.
    platformMakeCurrent(programState.deviceContext, nullptr);
    platformDeleteGlContext(programState.glContext);
    programState.glContext = nullptr;
    platformPostQuit(0);
}

void onMainWindowSize(std::uint32_t clientWidth, std::uint32_t clientHeight)
{
    programState.state.clientWidth = clientWidth;
    programState.state.clientHeight = clientHeight;
    // The window is not meant to change size, but a window manager may
    // resize it anyway.
    setViewport(clientWidth, clientHeight);
}

void onMainWindowPaint(WindowHandle window)
{
    // Frames are drawn elsewhere; painting only shows the back buffer and marks the window valid,
    // so no further paint is asked for.
    platformSwapBuffers(programState.deviceContext);
    platformValidateWindow(window);
}

void onMainWindowLeftPress(std::uint32_t x, std::uint32_t y)
{
    CellIndex cell;
    if (cellUnderPointer(x, y, cell)) {
        // cellAlongAxis can succeed past the lattice's last cell, so the flip checks both indices;
        // the pointed cell is remembered either way.
        if (cell.i < programState.state.width && cell.j < programState.state.height) {
            // Through the run's observables, so that the plot shows the flip.
            const SimulationState& simulation = programState.state;
            RunRecord& record = programState.runRecord;
            // Ties the record to the current lattice, edges and step count before the flip changes
            // a cell.
            record.follow(simulation.cells, simulation.width, simulation.height, simulation.boundary,
                          simulation.stepCount);
            record.flipCell(cell.i, cell.j, simulation.stepCount);
        }
        programState.state.lastCellI = static_cast<std::int32_t>(cell.i);
        programState.state.lastCellJ = static_cast<std::int32_t>(cell.j);
    }
    presentFrame();
}
