#pragma once
#include "display/latticeview.h"

// The frame that shows `state` in the main window with the program's raster font.
Scene currentScene();

// The redraw: the whole frame into the back buffer, shown, the window marked up to date.
void presentFrame();

// What the main loop does when no message waits: while running, at most one
// persuasion step once the gathered time reaches the step interval.
void idlePass(float& timeAccumulator);
// What the main loop does after an idle pass: rests until a message comes
// while nothing can come due (stopped, or an interval that is not a number),
// or at most until the next step is due while running with a positive
// interval; with an interval of 0 or below it goes on at once.
void restUntilDue(float timeAccumulator);
