// drawScene frames per second on the headless platform's offscreen OSMesa
// context, in the main window's client area of 472 x 446 pixels, for
// lattices filled at random with P = 0.5: the program's drawing, and beside
// it the same frame with the lattice drawn as it once was, one rectangle per
// cell in immediate mode. Then frames after a number of steps, as the program
// draws them, sending the texture only the texels that changed, and beside
// them the same frames sending the whole texture.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "bench/comparisons.h"
#include "bench/headlesswindow.h"
#include "display/fontmanager.h"
#include "display/latticepicture.h"
#include "display/latticeview.h"
#include "model/engine.h"
#include "platform/null/null_platform.h"
#include "shell/mainwindow.h"
#include "shell/program.h"
#include "shell/programstate.h"

namespace {

// The baseline: a colour and a glRectf for every cell, each its slot inset by
// a pixel, the corners taken as signed.
void drawPerCellRectangles(const Scene& scene)
{
    const GridGeometry grid =
        computeGridGeometry(scene.clientWidth, scene.clientHeight, scene.width, scene.height, false);
    const auto corner = [](std::uint32_t margin, std::uint32_t index, std::uint32_t size, int inset) {
        return static_cast<GLfloat>(static_cast<std::int32_t>(margin + index * size + inset));
    };
    for (std::uint32_t i = 0; i < scene.width; ++i) {
        const std::uint8_t* column = scene.cells[i];
        const GLfloat x1 = corner(grid.marginX, i, grid.cellWidth, 1);
        const GLfloat x2 = corner(grid.marginX, i + 1, grid.cellWidth, -1);
        for (std::uint32_t j = 0; j < scene.height; ++j) {
            if (column[j])
                glColor3f(1, 0, 0);
            else
                glColor3f(0, 0, 1);
            glRectf(x1, corner(grid.marginY, j, grid.cellHeight, 1), x2,
                    corner(grid.marginY, j + 1, grid.cellHeight, -1));
        }
    }
}

// The main window with a lattice of the benchmark's first argument a side,
// filled at random; false, with the benchmark skipped, when there is none.
// The benchmark's own state is `run`: `state` is the simulation's.
bool openRandomLattice(benchmark::State& run)
{
    openMainWindow();
    const auto side = static_cast<std::uint32_t>(run.range(0));
    if (!resizeLattice(programState.state.cells, programState.state.width, programState.state.height, side, side)) {
        run.SkipWithError("no lattice");
        return false;
    }
    programState.randomState = kGeneratorStart;
    randomFill(programState.state.cells, programState.state.width, programState.state.height, 0.5f, programState.randomState);
    return true;
}

void drawFrames(benchmark::State& run, void (*drawCells)(const Scene& scene))
{
    if (!openRandomLattice(run))
        return;
    const Scene scene = currentScene();
    for (auto _ : run) {
        drawSceneWith(scene, drawCells);
        // Count only frames the renderer has finished.
        glFinish();
    }
    run.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(run.iterations()),
                                                           benchmark::Counter::kIsRate);
}

// A frame after each `steps` steps (the steps themselves not timed), sending
// the changed texels or, as the baseline, the whole texture.
void drawFramesAfterSteps(benchmark::State& run, bool wholeTexture)
{
    if (!openRandomLattice(run))
        return;
    const auto steps = static_cast<std::uint64_t>(run.range(1));
    const StepEngine engine(programState.state.cells, programState.state.width, programState.state.height, kAlwaysPersuades);
    const Scene scene = currentScene();
    drawScene(scene);
    for (auto _ : run) {
        run.PauseTiming();
        engine.run(steps, programState.randomState);
        if (wholeTexture)
            forgetLatticePicture();
        run.ResumeTiming();
        drawScene(scene);
        glFinish();
    }
    run.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(run.iterations()),
                                                           benchmark::Counter::kIsRate);
}

int registerDrawingBenchmarks()
{
    for (const int side : {400, 4000})
        for (const int steps : {1, 1000000}) {
            benchmark::RegisterBenchmark(kChangedTexelsFrames, drawFramesAfterSteps, false)
                ->Args({side, steps})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(kWholeTextureFrames, drawFramesAfterSteps, true)
                ->Args({side, steps})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    for (const int side : {20, 400, 4000}) {
        benchmark::RegisterBenchmark(kPictureFrames, drawFrames, drawGrid)
            ->Arg(side)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(kPerCellFrames, drawFrames, drawPerCellRectangles)
            ->Arg(side)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return 0;
}

const int registered = registerDrawingBenchmarks();

}  // namespace
