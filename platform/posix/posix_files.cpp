// POSIX file operations of the platform seam: where a write through a link
// goes, creating a file under a name not yet taken, flushing to disk and the
// atomic rename that replaces the target.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/platform.h"

std::string platformWriteTarget(const char* path)
{
    // Followed hop by hop, so that a link to a file not yet made leads there too.
    std::filesystem::path target = path;
    std::error_code error;
    for (int hop = 0; hop < 40 && std::filesystem::is_symlink(target, error); ++hop) {
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error)
            break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.string();
}

std::FILE* platformCreateNewFile(const char* path, const char* likePath, bool& nameTaken)
{
    nameTaken = false;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        nameTaken = errno == EEXIST;
        return nullptr;
    }
    // A save keeps the mode of the file it replaces; a new file gets the usual one.
    struct stat like;
    if (::stat(likePath, &like) == 0)
        ::fchmod(fd, like.st_mode & 07777);
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(path);
    }
    return file;
}

unsigned long platformProcessId() { return static_cast<unsigned long>(::getpid()); }

bool platformSyncFile(std::FILE* file)
{
    return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

bool platformReplaceFile(const char* sourcePath, const char* targetPath)
{
    return std::rename(sourcePath, targetPath) == 0;
}

bool platformIsSpecialFile(const char* path)
{
    struct stat info;
    return ::stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}
