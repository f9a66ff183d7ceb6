// Headless backend: the message queue and its dispatch to the program's handlers.
#include "platform/backend_parts.h"
#include "platform/null/null_internal.h"
#include "platform/null/null_platform.h"

namespace {

// These kinds are taken by platformIsDialogMessage; the rest go on to platformDispatchMessage.
bool forDialog(NullMessage::Kind kind)
{
    using Kind = NullMessage::Kind;
    return kind == Kind::Command || kind == Kind::Type || kind == Kind::Tick || kind == Kind::Escape ||
           kind == Kind::EnterInField;
}

// The main window closes: the dialog it owns goes first, then the window itself.
void destroyMainWindow()
{
    // The other windows are marked gone before the destroy handler runs, so anything it calls
    // finds no dialog or plot window.
    NullPlatform& platform = nullPlatform();
    platform.dialogExists = false;
    platform.plotWindowExists = false;
    platform.plotWindowShown = false;
    platform.mainWindowExists = false;
    platform.mainWindowEvents.destroy();
}

}  // namespace

void queueMessage(const NullMessage& message) { nullPlatform().queue.push_back(message); }

void queueLeftPress(std::uint32_t x, std::uint32_t y)
{
    queueMessage({NullMessage::Kind::LeftPress, x, y});
}

void queueCommand(unsigned id) { queueMessage({NullMessage::Kind::Command, id}); }

void queueTyping(int fieldId, const std::string& text)
{
    NullMessage message{NullMessage::Kind::Type, static_cast<std::uint32_t>(fieldId)};
    copyFieldText(text.data(), text.size(), message.text, sizeof message.text);
    queueMessage(message);
}

void queueTick(int checkBoxId) { queueMessage({NullMessage::Kind::Tick, static_cast<std::uint32_t>(checkBoxId)}); }

void queueClose() { queueMessage({NullMessage::Kind::Close}); }

void queuePlotLeftPress(std::uint32_t x, std::uint32_t y)
{
    queueMessage({NullMessage::Kind::PlotLeftPress, x, y});
}

void queuePlotClose() { queueMessage({NullMessage::Kind::PlotClose}); }

bool platformPeekMessage(PlatformMessage& message)
{
    NullPlatform& platform = nullPlatform();
    // An empty poll either lets the test's onIdle act or, without one, posts quit code 125 once
    // idleLimit empty polls are reached; the quit is queued, so the next poll returns it.
    if (platform.queue.empty()) {
        ++platform.idlePolls;
        if (platform.onIdle)
            platform.onIdle();
        else if (platform.idlePolls >= platform.idleLimit)
            platformPostQuit(125);
        return false;
    }
    const NullMessage next = platform.queue.front();
    platform.queue.pop_front();
    // The message is cleared first so nothing of an earlier one remains; exitCode is copied from a
    // for every kind but only means something for Quit.
    message = PlatformMessage{};
    message.quit = next.kind == NullMessage::Kind::Quit;
    message.exitCode = static_cast<int>(next.a);
    // The whole NullMessage goes with the message, for the dialog and dispatch functions to read
    // back.
    storeNative(message, next);
    return true;
}

bool platformIsDialogMessage(WindowHandle dialog, PlatformMessage& message)
{
    NullPlatform& platform = nullPlatform();
    const NullMessage held = nativeOf<NullMessage>(message);
    if (!forDialog(held.kind))
        return false;
    // A dialog message with no live dialog is still reported as consumed, so it never reaches the
    // main window.
    if (dialog != nullDialog() || !platform.dialogExists)
        return true;
    switch (held.kind) {
    case NullMessage::Kind::Command:
        platform.dialogEvents.command(dialog, held.a);
        break;
    case NullMessage::Kind::Type:
        // Typing replaces the field's text, then reports it by the field's id, as an edit field
        // does.
        platform.dialogItems[static_cast<int>(held.a)] = held.text;
        platform.dialogEvents.command(dialog, held.a);
        break;
    case NullMessage::Kind::Tick: {
        // A box never ticked before starts false in the map, so its first tick makes it true.
        bool& ticked = platform.dialogChecks[static_cast<int>(held.a)];
        ticked = !ticked;
        platform.dialogEvents.command(dialog, held.a);
        break;
    }
    case NullMessage::Kind::Escape:
        // Escape reports command 2; Enter in a field, the default branch, reports command 1.
        platform.dialogEvents.command(dialog, 2);
        break;
    default:
        platform.dialogEvents.command(dialog, 1);
        break;
    }
    return true;
}

void platformDispatchMessage(PlatformMessage& message)
{
    NullPlatform& platform = nullPlatform();
    const NullMessage held = nativeOf<NullMessage>(message);
    // Once the main window is gone every message is dropped here.
    if (!platform.mainWindowExists)
        return;
    switch (held.kind) {
    case NullMessage::Kind::LeftPress:
        platform.mainWindowEvents.leftPress(held.a, held.b);
        break;
    case NullMessage::Kind::Size:
        // The client size is updated before the size handler runs, so a make-current inside it
        // already sizes the back buffer to the new area.
        platform.clientWidth = held.a;
        platform.clientHeight = held.b;
        platform.mainWindowEvents.size(held.a, held.b);
        break;
    case NullMessage::Kind::Paint:
        platform.mainWindowEvents.paint(nullMainWindow());
        break;
    case NullMessage::Kind::Close:
        destroyMainWindow();
        break;
    case NullMessage::Kind::PlotLeftPress:
        // Presses are ignored while the plot window is hidden.
        if (platform.plotWindowShown)
            platform.plotWindowEvents.leftPress(held.a, held.b);
        break;
    case NullMessage::Kind::PlotClose:
        if (platform.plotWindowShown) {
            // The window is hidden before its close event, as the plot window's events require.
            platform.plotWindowShown = false;
            platform.plotWindowEvents.close();
        }
        break;
    default:
        break;
    }
}

void platformPostQuit(int exitCode)
{
    // Recorded with its code, so a test can tell which quit the program posted.
    nullPlatform().calls.push_back("PostQuit " + std::to_string(exitCode));
    queueMessage({NullMessage::Kind::Quit, static_cast<std::uint32_t>(exitCode)});
}

// Never blocks: messages only come from the test at the polls, so a wait just counts and records
// the time asked.
void platformWaitMessage(double seconds)
{
    NullPlatform& platform = nullPlatform();
    ++platform.waits;
    platform.lastWaitSeconds = seconds;
}
