#pragma once
// What the web backend's files share among themselves.
#include <cstdint>

#include "platform/platform.h"

// The canvas: the client area of the Windows program's main window.
constexpr std::uint32_t kWebClientWidth = 472;
constexpr std::uint32_t kWebClientHeight = 446;

WindowHandle webMainWindow();
WindowHandle webDialog();
WindowHandle webPlotWindow();
// The handlers the program handed with the window class, the dialog and the plot window.
const MainWindowEvents& webMainWindowEvents();
const DialogEvents& webDialogEvents();
const PlotWindowEvents& webPlotWindowEvents();

// True once the main window's GL context has been made on the canvas.
bool webGlContextMade();

// The plot window's context: a framebuffer of the main canvas's context,
// made once (false when it cannot be), bound while the plot's context is
// current, and its picture shown on the plot's canvas.
bool webMakePlotFramebuffer(std::uint32_t width, std::uint32_t height);
void webBindPlotFramebuffer(bool plot);
void webShowPlotPicture(std::uint32_t width, std::uint32_t height);

// A page event waiting for the program's loop.
struct WebMessage {
    enum class Kind { LeftPress, Command, PlotLeftPress, PlotClose };
    Kind kind;
    std::uint32_t a = 0;  // x, or the item's id
    std::uint32_t b = 0;  // y
};
// Queues the message and wakes the loop if it rests.
void webQueueMessage(const WebMessage& message);
// Has the next turn of the loop come at once if the loop rests (paused
// while stopped or behind a message box); otherwise nothing.
void webWake();

// The rest the program asked for in the turn just taken (kWaitWithoutLimit:
// until a message comes; 0: none), forgotten once read.
double webTakeRest();

// While the page shows a message box, the program waits as behind a modal box.
bool webMessageBoxOpen();

// Files the program writes into this folder are handed to the browser as downloads.
constexpr const char* kDownloadFolder = "/pobrane";
// Files the user picks in the browser's file picker are placed in this folder.
constexpr const char* kPickedFolder = "/otwarte";
// Hands a file saved in the download folder to the browser, then empties the folder.
void webOfferDownloads();
