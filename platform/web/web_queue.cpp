// Web backend: the page's events, queued by the page's handlers and taken by
// the program's loop, and their dispatch to the program's handlers.
#include <emscripten.h>

#include <deque>

#include "platform/backend_parts.h"
#include "platform/web/web_platform.h"

namespace {

std::deque<WebMessage> queue;
// Once posted, every later look finds the quit.
PostedQuit quit;
// The rest the program asked for in this turn of its loop; 0 for none.
double requestedRest = 0;

}  // namespace

void webQueueMessage(const WebMessage& message)
{
    queue.push_back(message);
    webWake();
}

// Called by the page's handlers.
extern "C" {

EMSCRIPTEN_KEEPALIVE void vellomarLeftPress(int x, int y)
{
    webQueueMessage({WebMessage::Kind::LeftPress, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
}

EMSCRIPTEN_KEEPALIVE void vellomarPlotLeftPress(int x, int y)
{
    webQueueMessage({WebMessage::Kind::PlotLeftPress, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
}

// The page has hidden the plot's section already.
EMSCRIPTEN_KEEPALIVE void vellomarPlotClose() { webQueueMessage({WebMessage::Kind::PlotClose}); }

EMSCRIPTEN_KEEPALIVE void vellomarCommand(int id)
{
    webQueueMessage({WebMessage::Kind::Command, static_cast<std::uint32_t>(id)});
}

}  // extern "C"

bool platformPeekMessage(PlatformMessage& message)
{
    message = PlatformMessage{};
    if (quit.fill(message))
        return true;
    if (queue.empty())
        return false;
    const WebMessage next = queue.front();
    queue.pop_front();
    storeNative(message, next);
    return true;
}

bool platformIsDialogMessage(WindowHandle dialog, PlatformMessage& message)
{
    const WebMessage held = nativeOf<WebMessage>(message);
    if (held.kind != WebMessage::Kind::Command)
        return false;
    if (dialog == webDialog()) {
        webDialogEvents().command(dialog, held.a);
        webOfferDownloads();
    }
    return true;
}

void platformDispatchMessage(PlatformMessage& message)
{
    const WebMessage held = nativeOf<WebMessage>(message);
    switch (held.kind) {
    case WebMessage::Kind::LeftPress:
        webMainWindowEvents().leftPress(held.a, held.b);
        break;
    case WebMessage::Kind::PlotLeftPress:
        // A press may save the series, which becomes a download.
        webPlotWindowEvents().leftPress(held.a, held.b);
        webOfferDownloads();
        break;
    case WebMessage::Kind::PlotClose:
        webPlotWindowEvents().close();
        break;
    default:
        break;
    }
}

void platformPostQuit(int exitCode) { quit.post(exitCode); }

// A page cannot block: the rest is taken between this turn of the loop and the next.
void platformWaitMessage(double seconds) { requestedRest = seconds; }

double webTakeRest()
{
    const double rest = requestedRest;
    requestedRest = 0;
    return rest;
}
