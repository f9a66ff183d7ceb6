// drawScene frames per second on the headless platform's offscreen OSMesa
// context, in the main window's client area of 472 x 446 pixels, for
// lattices filled at random with P = 0.5.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "display/fontmanager.h"
#include "display/latticeview.h"
#include "platform/null/null_platform.h"
#include "shell/mainwindow.h"
#include "shell/program.h"
#include "shell/programstate.h"

namespace {

// Start-up as far as drawing needs it: the main window, whose creation makes
// the GL context current and sets the client size, the raster font and the
// start-up lattice.
void openMainWindow()
{
    static const bool opened = [] {
        nullPlatform().clientWidth = 472;
        nullPlatform().clientHeight = 446;
        platformRegisterMainWindowClass(mainWindowEvents);
        platformCreateMainWindow();
        fontBase = createRasterFont("Arial", 14, deviceContext);
        state.cells = createLattice(state.width, state.height, 0);
        return true;
    }();
    (void)opened;
}

// The benchmark's own state is `run`: `state` is the simulation's.
void drawSceneFrames(benchmark::State& run)
{
    openMainWindow();
    const auto side = static_cast<std::uint32_t>(run.range(0));
    if (!resizeLattice(state.cells, state.width, state.height, side, side)) {
        run.SkipWithError("no lattice");
        return;
    }
    randomState = kGeneratorStart;
    randomFill(state.cells, state.width, state.height, 0.5f, randomState);
    const Scene scene = currentScene();
    for (auto _ : run) {
        drawScene(scene);
        // Count only frames the renderer has finished.
        glFinish();
    }
    run.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(run.iterations()),
                                                           benchmark::Counter::kIsRate);
}

BENCHMARK(drawSceneFrames)->Arg(20)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
