/*
 * Runs the plot window. It is created once, on the first "Wykres", and only shown again after
 * that. It has its own device context, OpenGL context and raster font. presentPlot draws the run
 * record's series and returns early when the window is hidden, has no context, or no lattice
 * exists, so any caller may call it at any time. Every draw ends by making the main window's
 * context current again, so that lattice drawing keeps working. Closing only hides the window,
 * while releasePlotWindow frees its font and context.
 */
#include "shell/plotwindow.h"

#include "display/fontmanager.h"
#include "display/latticeview.h"
#include "display/plotview.h"
#include "shell/filecommands.h"
#include "shell/programstate.h"

const PlotWindowEvents plotWindowEvents{onPlotWindowCreate, onPlotWindowClose, onPlotWindowSize,
                                        onPlotWindowPaint, onPlotWindowLeftPress};

namespace {

// After the main window is destroyed its context is null, and nothing is made current.
void makeMainContextCurrent()
{
    if (programState.glContext)
        platformMakeCurrent(programState.deviceContext, programState.glContext);
}

}  // namespace

void openPlotWindow(WindowHandle dialog)
{
    PlotWindowState& plot = programState.plotWindow;
    // The window outlives a close, so later presses only show it again.
    if (!plot.window)
        plot.window = platformCreatePlotWindow(programState.mainWindowHandle, plotWindowEvents);
    // On failure shown stays false, so presentPlot keeps doing nothing.
    if (!plot.window) {
        platformMessageBox(dialog, "Nie mozna utworzyc okna Przebieg", "Parametry", MessageIcon::Error);
        return;
    }
    plot.shown = true;
    platformShowPlotWindow(plot.window);
    presentPlot();
}

void presentPlot()
{
    PlotWindowState& plot = programState.plotWindow;
    if (!plot.shown || !plot.glContext || !programState.state.cells)
        return;
    SimulationState& simulation = programState.state;
    // Brings the series up to the current lattice and step count before it is drawn.
    programState.runRecord.follow(simulation.cells, simulation.width, simulation.height, simulation.boundary,
                                  simulation.stepCount);
    platformMakeCurrent(plot.deviceContext, plot.glContext);
    // Set on each draw, as the plot's context has its own viewport and the window may have changed
    // size.
    setViewport(plot.clientWidth, plot.clientHeight);
    drawPlot(PlotScene{&programState.runRecord.series(), plot.logTime, plot.clientWidth, plot.clientHeight,
                       plot.fontBase});
    platformSwapBuffers(plot.deviceContext);
    platformValidateWindow(plot.window);
    makeMainContextCurrent();
}

void releasePlotWindow()
{
    PlotWindowState& plot = programState.plotWindow;
    if (!plot.glContext)
        return;
    // The font's display lists belong to the plot's context, so that context must be current when
    // they are deleted.
    platformMakeCurrent(plot.deviceContext, plot.glContext);
    deleteRasterFont(plot.fontBase);
    platformMakeCurrent(plot.deviceContext, nullptr);
    platformDeleteGlContext(plot.glContext);
    plot.glContext = nullptr;
    // Cleared so that a second call returns at once and presentPlot refuses to draw.
    plot.fontBase = 0;
}

void onPlotWindowCreate(WindowHandle window)
{
    PlotWindowState& plot = programState.plotWindow;
    plot.deviceContext = platformGetDeviceContext(window);
    setupPixelFormat(plot.deviceContext);
    plot.glContext = platformCreateGlContext(plot.deviceContext);
    // Without a context no font is made, and presentPlot returns early for good.
    if (plot.glContext) {
        platformMakeCurrent(plot.deviceContext, plot.glContext);
        plot.fontBase = createRasterFont("Arial", 14, plot.deviceContext);
    }
    makeMainContextCurrent();
}

// Only hides; the window and context stay for the next openPlotWindow.
void onPlotWindowClose() { programState.plotWindow.shown = false; }

void onPlotWindowSize(std::uint32_t clientWidth, std::uint32_t clientHeight)
{
    programState.plotWindow.clientWidth = clientWidth;
    programState.plotWindow.clientHeight = clientHeight;
}

// Drawn afresh, as a plot costs little: the back buffer of a window just
// shown may hold nothing yet. Marked up to date even where nothing could be
// drawn, so that no repaint is asked for again and again.
void onPlotWindowPaint(WindowHandle window)
{
    presentPlot();
    platformValidateWindow(window);
}

void onPlotWindowLeftPress(std::uint32_t x, std::uint32_t y)
{
    PlotWindowState& plot = programState.plotWindow;
    const PlotLayout layout = computePlotLayout(plot.clientWidth, plot.clientHeight);
    // The layout measures from the bottom: with a client height of 300, y = 0 becomes 299.
    const int fromBottom = static_cast<int>(plot.clientHeight) - 1 - static_cast<int>(y);
    if (layout.logButton.holds(static_cast<int>(x), fromBottom)) {
        plot.logTime = !plot.logTime;
    } else if (layout.saveButton.holds(static_cast<int>(x), fromBottom)) {
        // Starts the chooser at ".csv" files; the buffer is fresh on each press.
        char fileName[kFileNameBufferSize] = "*.csv";
        saveSeriesFile(plot.window, fileName, programState.runRecord.series());
    }
    // Redraws after a toggle, after the chooser closes, or after a click that hit neither button.
    presentPlot();
}
