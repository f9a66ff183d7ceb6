#pragma once
#include "display/latticeview.h"

// The frame that shows `state` in the main window with the program's raster font.
Scene currentScene();

// The redraw: the whole frame into the back buffer, shown, the window marked up to date.
void presentFrame();

// What the main loop does when no message waits: while running, at most one
// persuasion step once the gathered time reaches the step interval.
void idlePass(float& timeAccumulator);
