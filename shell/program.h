#pragma once
#include "display/latticeview.h"

// The frame that shows `state` in the main window with the program's raster font.
Scene currentScene();

// The redraw: the whole frame into the back buffer, shown, the window marked up to date.
void presentFrame();

// What the main loop does when no message waits, while running: once the
// gathered time reaches the step interval, a frame of `stepsPerFrame` steps,
// taken through the stepping engine in slices, one slice an idle pass, so
// that messages are handled between them. The last slice shows the count and
// redraws once, and so does a slice that ends kFramePictureSeconds or more
// after the frame's last picture; every slice counts towards the rate in
// field 1021.
void idlePass(float& gathered);
constexpr double kFramePictureSeconds = 0.2;
// Ends the frame in progress where it is, if any: the count shows the steps
// taken and the picture the lattice after them.
void endFrame();
// The step count into field 1012, in full.
void showStepCount();
// What field 1021 shows while stopped: no steps a second.
constexpr const char* kStoppedStepRate = "0/s";
// Counts the rate in field 1021 afresh from now; stopped, the field shows
// kStoppedStepRate.
void restartStepRate();
// What the main loop does after an idle pass: goes on at once while a frame
// is in progress; rests until a message comes while nothing can come due
// (stopped, or an interval that is not a number), or at most until the next
// frame is due while running with a positive interval; with an interval of 0
// or below it goes on at once.
void restUntilDue(float gathered);
