#pragma once
#include "platform/platform.h"
#include "shell/steptimer.h"

// The process-wide user-interface handles.
extern WindowHandle mainWindowHandle;
extern WindowHandle dialogHandle;
extern DeviceContext deviceContext;
extern GlContext glContext;
extern StepTimer* stepTimer;

// The redraw: the whole frame into the back buffer, shown, the window marked up to date.
void presentFrame();

// What the main loop does when no message waits: while running, at most one
// persuasion step once the gathered time reaches the step interval.
void idlePass(float& timeAccumulator);
