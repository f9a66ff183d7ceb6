#pragma once
// The platform seam, both ways. Down: every operation the program needs from
// the window system, the file choosers, the counter, OpenGL context handling
// and the file system, grouped by area; neutral code (model/, files/,
// display/, shell/) calls only these, and each backend under platform/
// implements them all. Up: the program's entry point and the events of its
// three windows, which a backend reports through the handlers the program
// hands it with the window class and the dialog. A backend knows nothing of
// the program beyond this header.
#include <cstdint>
#include <cstdio>
#include <string>

struct PlatformWindow;
struct PlatformDeviceContext;
struct PlatformGlContext;
struct PlatformFont;
using WindowHandle = PlatformWindow*;
using DeviceContext = PlatformDeviceContext*;
using GlContext = PlatformGlContext*;
using FontHandle = PlatformFont*;

// One message taken from the queue. The backend keeps its own record of it in
// `native`; the loop only needs to tell the quit message and its exit code.
struct PlatformMessage {
    bool quit = false;
    int exitCode = 0;
    alignas(8) unsigned char native[64] = {};
};

// --- up: the program and its event handlers --------------------------------

// The program: start-up, main loop and shut-down. A backend's entry point
// calls it and returns its result, the exit code.
int vellomarMain(int showCommand);
// The same in pieces, for a backend whose loop is driven from outside (a
// browser calls one turn per animation frame). Start-up false: the program
// could not start and exitCode tells so.
bool startProgram(int showCommand, int& exitCode);
// One turn of the main loop: every waiting message, then the idle pass.
// False once the quit message came; exitCode is then its code.
bool loopTurn(int& exitCode);
void shutDownProgram();

// The main window's events. Window procedures and toolkit callbacks only
// translate their platform's events into calls of these.
struct MainWindowEvents {
    void (*create)(WindowHandle window);
    void (*destroy)();
    void (*size)(std::uint32_t clientWidth, std::uint32_t clientHeight);
    void (*paint)(WindowHandle window);
    // x from the left and y from the top of the client area, in pixels.
    void (*leftPress)(std::uint32_t x, std::uint32_t y);
};

// The plot window's events: those of the main window, but that its close
// box only hides it, which the backend does before it reports `close`.
struct PlotWindowEvents {
    void (*create)(WindowHandle window);
    void (*close)();
    void (*size)(std::uint32_t clientWidth, std::uint32_t clientHeight);
    void (*paint)(WindowHandle window);
    // x from the left and y from the top of the client area, in pixels.
    void (*leftPress)(std::uint32_t x, std::uint32_t y);
};

// The dialog's events.
struct DialogEvents {
    void (*init)(WindowHandle dialog);
    // A button press or an item notification, by the item's id.
    void (*command)(WindowHandle dialog, unsigned commandId);
};

// --- windows and dialog ---------------------------------------------------

// Registers the main window class, whose windows report to `events`; false
// when that is refused.
bool platformRegisterMainWindowClass(const MainWindowEvents& events);
// Creates the main window "Model Vellomar", 480 x 480 at (100, 100), not
// resizable. Its create event comes inside this call. nullptr on failure.
WindowHandle platformCreateMainWindow();
// Shows the main window with the given show command and has it painted once.
void platformShowMainWindow(WindowHandle window, int showCommand);
// Creates the "Parametry" dialog owned by `owner`, reporting to `events`; its
// init event comes inside this call, before the dialog is first shown.
// nullptr on failure.
WindowHandle platformCreateControlDialog(WindowHandle owner, const DialogEvents& events);
void platformSetDialogItemText(WindowHandle dialog, int id, const char* text);
// Copies at most bufferSize - 1 characters of the item's text and a NUL.
void platformGetDialogItemText(WindowHandle dialog, int id, char* buffer, int bufferSize);
// Whether the check box with the given id is ticked; false for any other item.
bool platformIsDialogItemChecked(WindowHandle dialog, int id);
// Creates the plot window "Przebieg" owned by `owner`, hidden, with a client
// area of kPlotClientWidth x kPlotClientHeight, reporting to `events`; its
// create and size events come inside this call. nullptr on failure.
constexpr std::uint32_t kPlotClientWidth = 480;
constexpr std::uint32_t kPlotClientHeight = 360;
WindowHandle platformCreatePlotWindow(WindowHandle owner, const PlotWindowEvents& events);
// Shows the plot window and brings it to the front.
void platformShowPlotWindow(WindowHandle window);
// Marks the whole client area of the window as up to date.
void platformValidateWindow(WindowHandle window);

// --- message queue --------------------------------------------------------

// Takes the next waiting message for any window of the thread without waiting;
// false when none waits.
bool platformPeekMessage(PlatformMessage& message);
// Offers the message to the dialog's keyboard handling; true when consumed.
bool platformIsDialogMessage(WindowHandle dialog, PlatformMessage& message);
// Translates key messages into characters and delivers the message.
void platformDispatchMessage(PlatformMessage& message);
// Queues the quit message with the given exit code.
void platformPostQuit(int exitCode);
// Rests until a message waits or `seconds` have passed; kWaitWithoutLimit
// waits for a message only. It may return early (a wait shorter than the
// backend can time returns at once), but never much later than asked.
constexpr double kWaitWithoutLimit = -1.0;
void platformWaitMessage(double seconds);

// --- choosers and message box ---------------------------------------------

enum class MessageIcon { None, Error };
// A modal message with one OK button.
void platformMessageBox(WindowHandle owner, const char* text, const char* caption, MessageIcon icon);

constexpr std::uint32_t kChooserOverwritePrompt = 0x0002;
constexpr std::uint32_t kChooserHideReadOnly = 0x0004;
constexpr std::uint32_t kChooserCreatePrompt = 0x2000;

// The shared record of the Save As and Open choosers.
struct FileDialogRecord {
    WindowHandle owner = nullptr;
    // Pairs of description and pattern, each closed by a NUL, the list by a second NUL.
    const char* filter = nullptr;
    std::uint32_t filterIndex = 0;
    // The caller's buffer: the initial name on entry, the chosen full path after a confirmed choice.
    char* file = nullptr;
    std::uint32_t maxFile = 0;
    // The chosen name without its folder.
    char* fileTitle = nullptr;
    std::uint32_t maxFileTitle = 0;
    std::uint32_t flags = 0;
    // Appended after a dot to a name typed without an extension.
    const char* defaultExtension = nullptr;
};
// Modal choosers; true when the user confirmed a name, which then stands in record.file.
bool platformGetSaveFileName(FileDialogRecord& record);
bool platformGetOpenFileName(FileDialogRecord& record);

// --- high-resolution counter ----------------------------------------------

// Counts per second; false when the frequency cannot be read.
bool platformQueryCounterFrequency(std::int64_t& frequency);
std::int64_t platformQueryCounter();

// --- GL context and glyph lists -------------------------------------------

// The surface a window needs for OpenGL drawing.
struct PixelFormatRequest {
    bool drawToWindow = true;
    bool supportOpenGL = true;
    bool doubleBuffer = true;
    bool rgba = true;
    std::uint8_t colorBits = 8;
    std::uint8_t depthBits = 16;
};

// The font of the glyph lists, by the arguments of a GDI font.
struct FontRequest {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint32_t charSet = 0;
    std::uint32_t outputPrecision = 0;
    std::uint32_t clipPrecision = 0;
    std::uint32_t quality = 0;
    std::uint32_t pitchAndFamily = 0;
    const char* faceName = nullptr;
};
constexpr std::uint32_t kAnsiCharset = 0;
constexpr std::uint32_t kSymbolCharset = 2;
constexpr std::uint32_t kOutTtPrecis = 4;
constexpr std::uint32_t kClipDefaultPrecis = 0;
constexpr std::uint32_t kAntialiasedQuality = 4;
constexpr int kBoldWeight = 700;

DeviceContext platformGetDeviceContext(WindowHandle window);
// Takes the closest format the platform has to the request, unchecked.
void platformSetPixelFormat(DeviceContext dc, const PixelFormatRequest& request);
GlContext platformCreateGlContext(DeviceContext dc);
// Makes the context current on the thread; a null context releases it.
void platformMakeCurrent(DeviceContext dc, GlContext context);
void platformDeleteGlContext(GlContext context);
void platformSwapBuffers(DeviceContext dc);
// nullptr when the font cannot be made.
FontHandle platformCreateFont(const FontRequest& request);
// The font becomes the one the glyph lists are built from; null selects nothing.
void platformSelectFont(DeviceContext dc, FontHandle font);
// Lists listBase .. listBase + count - 1 draw the bitmaps of characters
// first .. first + count - 1 of the selected font, each advancing the raster
// position by the glyph's width. Needs a current GL context.
void platformUseFontBitmaps(DeviceContext dc, std::uint32_t first, std::uint32_t count,
                            std::uint32_t listBase);

// --- files ----------------------------------------------------------------

// The file that writing to path replaces: path itself or, where path is a
// symbolic link, the file it leads to (made or not; on Windows only one that
// exists), so the link stays a link.
std::string platformWriteTarget(const char* path);
// False when targetPath names a file the user may not write to, which a save
// must then leave alone, though the folder would let it be replaced.
bool platformMayReplace(const char* targetPath);
// Creates the file at path for writing, only when nothing of that name
// exists yet, with the permissions of the file at likePath where the platform
// has them and that file exists, and its owner and group where the user may
// give them. nullptr on failure, with nameTaken set when it failed because
// the name was taken, and errno saying why (EACCES: the folder takes no new
// file from this user).
std::FILE* platformCreateNewFile(const char* path, const char* likePath, bool& nameTaken);
// Opens the existing plain file at path for writing from its start, without
// cutting it short, where the user may write it. nullptr when that fails.
std::FILE* platformOpenForOverwrite(const char* path);
// Flushes the file and cuts it off where the writing stands.
bool platformTruncateHere(std::FILE* file);
// The process's id, which keeps apart the files two processes make.
unsigned long platformProcessId();
// Flushes the file's data through to the disk.
bool platformSyncFile(std::FILE* file);
// Renames sourcePath over targetPath in one step and, where the platform
// needs it, syncs the folder so that the rename survives a power cut. False
// when the rename failed, which leaves both as they were, or when the folder
// could not be synced, after which the target may already be the new file.
bool platformReplaceFile(const char* sourcePath, const char* targetPath);
// True when the path names something that is not a plain file or folder (a
// device, a pipe) or one of the process's own open descriptors
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N), which take writes in place.
bool platformIsSpecialFile(const char* path);
// Opens such a path for writing in place: a descriptor of the process
// through a copy of it, so the bytes go where it writes, appended where it
// appends, with nothing truncated; anything else as fopen "wb" opens it.
// nullptr when it cannot be written.
std::FILE* platformOpenInPlace(const char* path);
