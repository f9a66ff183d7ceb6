// POSIX file operations of the platform seam: where a write through a link
// goes, a fresh file beside the target, flushing to disk and the atomic rename
// that replaces the target.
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

std::FILE* platformCreateFileBeside(const char* targetPath, std::string& createdPath)
{
    // Save with the mode of the file being replaced, or as a new file would get.
    struct stat target;
    const bool targetExists = ::stat(targetPath, &target) == 0;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        createdPath = std::string(targetPath) + ".tmp" + std::to_string(::getpid()) + "-" +
                      std::to_string(attempt);
        const int fd = ::open(createdPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        if (targetExists)
            ::fchmod(fd, target.st_mode & 07777);
        std::FILE* file = ::fdopen(fd, "wb");
        if (!file) {
            ::close(fd);
            ::unlink(createdPath.c_str());
        }
        return file;
    }
    return nullptr;
}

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
