// Win32 backend: the file operations behind a safe save: where a write
// through a link goes, whether the target is read-only, creating a file
// under a name not yet taken, flushing it to the disk, and the rename that
// replaces the target; and telling devices such as NUL or CON from files.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/win32_handles.h"

std::string platformWriteTarget(const char* path)
{
    // Where an existing file's path leads through symbolic links and
    // junctions. A path to nothing yet, or one whose end does not fit in
    // MAX_PATH, is replaced as named.
    const HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return path;
    char finalPath[MAX_PATH + 8];
    const DWORD length = GetFinalPathNameByHandleA(file, finalPath, sizeof finalPath, VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= sizeof finalPath)
        return path;
    // "\\?\C:\x" is "C:\x", and "\\?\UNC\server\x" is "\\server\x".
    std::string target = finalPath;
    if (target.compare(0, 8, "\\\\?\\UNC\\") == 0)
        target.erase(2, 6);
    else if (target.compare(0, 4, "\\\\?\\") == 0)
        target.erase(0, 4);
    return target.size() < MAX_PATH ? target : std::string(path);
}

bool platformMayReplace(const char* targetPath)
{
    const DWORD attributes = GetFileAttributesA(targetPath);
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

// The permissions of likePath are not copied: a Windows file keeps its
// rights in its folder's inherited access list.
std::FILE* platformCreateNewFile(const char* path, const char*, bool& nameTaken)
{
    nameTaken = false;
    // Created exclusively, so a file of that name is never taken over.
    const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        nameTaken = errno == EEXIST;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) {
        _close(fd);
        std::remove(path);
    }
    return file;
}

std::FILE* platformOpenForOverwrite(const char* path)
{
    const int fd = _open(path, _O_WRONLY | _O_BINARY);
    if (fd < 0)
        return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (!file)
        _close(fd);
    return file;
}

bool platformTruncateHere(std::FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
    const __int64 end = _telli64(_fileno(file));
    return end >= 0 && _chsize_s(_fileno(file), end) == 0;
}

unsigned long platformProcessId() { return static_cast<unsigned long>(_getpid()); }

bool platformSyncFile(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

bool platformReplaceFile(const char* sourcePath, const char* targetPath)
{
    return MoveFileExA(sourcePath, targetPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::FILE* platformOpenInPlace(const char* path) { return std::fopen(path, "wb"); }

bool platformIsSpecialFile(const char* path)
{
    // Windows itself maps device names (NUL, CON, COM1, even with a folder or
    // an extension, as in C:\x\nul.spn) into the device namespace "\\.\",
    // where the pipes are too.
    char fullPath[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, sizeof fullPath, fullPath, nullptr);
    return length > 0 && length < sizeof fullPath && std::strncmp(fullPath, "\\\\.\\", 4) == 0;
}
