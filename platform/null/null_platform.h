#pragma once
// Headless backend: a window system kept in memory, for tests and benchmarks.
// It implements every operation of the platform seam, keeps the state a real
// window system would (windows, dialog item texts, the message queue, the
// client size), raises the same events through the handlers it is given, and records
// the calls that matter to the program. OpenGL is real: the main window's
// context is an offscreen OSMesa context, and presenting copies its picture
// to `screen`. Glyph lists come from fontconfig and FreeType.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

// A message waiting in the fake queue. Commands, typing, ticks of a check
// box and keys go to the dialog; the rest to the main window.
struct NullMessage {
    enum class Kind {
        LeftPress,
        Size,
        Paint,
        Close,
        Command,
        Type,
        Tick,
        Escape,
        EnterInField,
        Quit,
        PlotLeftPress,
        PlotClose
    };
    Kind kind;
    std::uint32_t a = 0;  // x, width, command id, field or check box id, or exit code
    std::uint32_t b = 0;  // y or height
    char text[52] = {};   // what Type puts into the field
};

struct NullMessageBox {
    WindowHandle owner;
    std::string text;
    std::string caption;
    MessageIcon icon;
};

struct NullChooserCall {
    bool save;
    WindowHandle owner;
    std::uint32_t flags;
    std::string initialName;
    std::string filter;  // with its NULs
    std::string defaultExtension;
    std::uint32_t maxFile;
};

struct NullPlatform {
    // Failures to simulate.
    bool refuseClassRegistration = false;
    bool refuseMainWindow = false;
    bool refuseDialog = false;
    bool refuseFont = false;
    bool refuseGlContext = false;
    bool refusePlotWindow = false;
    bool refuseCounterFrequency = false;

    // The window system's state.
    MainWindowEvents mainWindowEvents{};
    DialogEvents dialogEvents{};
    std::uint32_t clientWidth = 472;
    std::uint32_t clientHeight = 446;
    bool mainWindowExists = false;
    bool dialogExists = false;
    PlotWindowEvents plotWindowEvents{};
    bool plotWindowExists = false;
    bool plotWindowShown = false;
    // How often the plot window was shown and brought to the front.
    int plotWindowRaised = 0;
    int showCommand = -1;
    std::map<int, std::string> dialogItems;
    // The check boxes that are ticked.
    std::map<int, bool> dialogChecks;
    std::deque<NullMessage> queue;
    bool quitPosted = false;
    int quitCode = 0;

    std::int64_t counterFrequency = 1000000;
    std::int64_t counter = 0;

    // What the program did.
    std::vector<std::string> calls;
    std::vector<NullMessageBox> messageBoxes;
    std::vector<NullChooserCall> chooserCalls;
    std::vector<FontRequest> fontRequests;
    std::vector<PixelFormatRequest> pixelFormatRequests;
    int presentCount = 0;
    // The presented picture, RGBA, rows from the bottom.
    std::vector<std::uint8_t> screen;
    // The plot window's, likewise.
    int plotPresentCount = 0;
    std::vector<std::uint8_t> plotScreen;

    // The user's answer in a chooser: fills record.file and returns true to
    // confirm, or returns false to cancel. Unset: every chooser is cancelled.
    std::function<bool(FileDialogRecord& record)> chooser;
    // Called whenever the program polls an empty queue; a test queues more
    // messages or posts quit from here. Unset: the quit message after
    // `idleLimit` empty polls, so that no test loops for ever.
    std::function<void()> onIdle;
    long idleLimit = 1000;
    long idlePolls = 0;
    // The program's rests: how many, and the time asked for by the last one
    // (kWaitWithoutLimit for none). Each ends at once, since messages come
    // only from the test, at the polls.
    long waits = 0;
    double lastWaitSeconds = 0;
};

NullPlatform& nullPlatform();
// Back to a fresh machine: no windows, empty queue, nothing recorded.
void resetNullPlatform();

void queueMessage(const NullMessage& message);
void queueLeftPress(std::uint32_t x, std::uint32_t y);
void queueCommand(unsigned id);
void queueTyping(int fieldId, const std::string& text);
// A click on a check box: it flips, then tells its dialog.
void queueTick(int checkBoxId);
void queueClose();
// A left press in the plot window, (x, y) from its top left, and its close box.
void queuePlotLeftPress(std::uint32_t x, std::uint32_t y);
void queuePlotClose();

// The presented colour at (x, y) from the lower left corner, as 0xRRGGBB.
std::uint32_t screenPixel(std::uint32_t x, std::uint32_t y);
// The same in the plot window's presented picture.
std::uint32_t plotScreenPixel(std::uint32_t x, std::uint32_t y);
