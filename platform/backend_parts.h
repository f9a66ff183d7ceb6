#pragma once
// What several backends need alike, kept once beside them: their own record
// of a message in PlatformMessage::native, a field's text copied into the
// caller's buffer, and a quit posted without a system queue to hold it.
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/platform.h"

// Keeps a backend's own record of a message in the message.
template <class Native>
void storeNative(PlatformMessage& message, const Native& native)
{
    static_assert(sizeof(Native) <= sizeof(PlatformMessage::native), "a message fits the record");
    static_assert(std::is_trivially_copyable_v<Native>);
    std::memcpy(message.native, &native, sizeof native);
}

// The backend's own record kept in the message.
template <class Native>
Native nativeOf(const PlatformMessage& message)
{
    static_assert(sizeof(Native) <= sizeof(PlatformMessage::native), "a message fits the record");
    static_assert(std::is_trivially_copyable_v<Native>);
    Native native;
    std::memcpy(&native, message.native, sizeof native);
    return native;
}

// Copies the first `length` bytes of text into a buffer of bufferSize bytes,
// as much as fits before its closing NUL; nothing when it has no room at all.
inline void copyFieldText(const char* text, std::size_t length, char* buffer, int bufferSize)
{
    if (bufferSize <= 0)
        return;
    if (length > static_cast<std::size_t>(bufferSize - 1))
        length = static_cast<std::size_t>(bufferSize - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// The quit a backend posts itself: it comes before anything else that waits.
struct PostedQuit {
    bool posted = false;
    int exitCode = 0;

    void post(int code)
    {
        posted = true;
        exitCode = code;
    }
    // Makes the message the quit, when one is posted.
    bool fill(PlatformMessage& message) const
    {
        if (!posted)
            return false;
        message.quit = true;
        message.exitCode = exitCode;
        return true;
    }
};
