// Frames of the plot "Przebieg" on the headless platform's offscreen OSMesa
// context, in the plot window's client area, for series of 1 (the frame
// alone: background, axes, labels), 1000 and 100,000 samples (as many as a series keeps) on either time axis: the
// program's drawing, a curve's least and greatest value per pixel column,
// and beside it the same frame with every sample a vertex of the curves.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/comparisons.h"
#include "bench/headlesswindow.h"
#include "display/latticeview.h"
#include "display/plotview.h"
#include "shell/plotwindow.h"

namespace {

// The plot window, made once, with its context current.
const PlotWindowState& openPlot()
{
    static const bool opened = [] {
        openMainWindow();
        programState.plotWindow.window = platformCreatePlotWindow(programState.mainWindowHandle, plotWindowEvents);
        return true;
    }();
    (void)opened;
    const PlotWindowState& plot = programState.plotWindow;
    platformMakeCurrent(plot.deviceContext, plot.glContext);
    return plot;
}

// A series of `samples` frames of 1000 steps on a 400 x 400 lattice, its
// shares wandering as a run's do.
ObservedSeries wanderingSeries(std::size_t samples)
{
    ObservedSeries series;
    series.restart(400 * 400, false);
    ObservedValues values;
    values.onesFraction = 0.5;
    values.activeBonds = 0.5;
    std::uint32_t generator = kGeneratorStart;
    for (std::size_t k = 0; k < samples; ++k) {
        values.onesFraction = std::fmin(1, std::fmax(0, values.onesFraction + (nextRandom(generator) - 16383.5) / 1e6));
        values.activeBonds = 0.5 / std::sqrt(1 + double(k) / 100);
        series.add(k * 1000, values);
    }
    return series;
}

void drawPlotFrames(benchmark::State& run, void (*draw)(const PlotScene& scene))
{
    const PlotWindowState& plot = openPlot();
    const ObservedSeries series = wanderingSeries(static_cast<std::size_t>(run.range(0)));
    const PlotScene scene{&series, run.range(1) != 0, plot.clientWidth, plot.clientHeight, plot.fontBase};
    setViewport(plot.clientWidth, plot.clientHeight);
    for (auto _ : run) {
        draw(scene);
        // Count only frames the renderer has finished.
        glFinish();
    }
    run.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(run.iterations()),
                                                           benchmark::Counter::kIsRate);
    platformMakeCurrent(programState.deviceContext, programState.glContext);
}

int registerPlotBenchmarks()
{
    for (const int samples : {1, 1000, 100000})
        for (const int log : {0, 1}) {
            benchmark::RegisterBenchmark(kPlotColumnFrames, drawPlotFrames, drawPlot)
                ->Args({samples, log})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(kPlotEverySampleFrames, drawPlotFrames, drawPlotEverySample)
                ->Args({samples, log})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    return 0;
}

const int registered = registerPlotBenchmarks();

}  // namespace
