#pragma once
// The desktop program's main window on the headless platform, made once for
// every drawing benchmark of the run.
#include "display/fontmanager.h"
#include "platform/null/null_platform.h"
#include "shell/mainwindow.h"
#include "shell/programstate.h"

// Start-up as far as drawing needs it: the main window, whose creation makes
// the GL context current and sets the client size, the raster font and the
// start-up lattice.
inline void openMainWindow()
{
    static const bool opened = [] {
        nullPlatform().clientWidth = 472;
        nullPlatform().clientHeight = 446;
        platformRegisterMainWindowClass(mainWindowEvents);
        programState.mainWindowHandle = platformCreateMainWindow();
        programState.fontBase = createRasterFont("Arial", 14, programState.deviceContext);
        programState.state.cells = createLattice(programState.state.width, programState.state.height, 0);
        return true;
    }();
    (void)opened;
}
