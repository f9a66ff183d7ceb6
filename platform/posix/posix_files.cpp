// POSIX file operations of the platform seam: where a write through a link
// goes, whether the user may write the target, creating a file under a name
// not yet taken, flushing to disk, the atomic rename that replaces the target
// with its folder synced, and the writes in place to devices, pipes and the
// process's own open descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace {

// The process's own descriptor that path names, as /dev/stdout, /dev/fd/N and
// /proc/self/fd/N do (or a link to one of them); -1 for any other path. Such
// a name leads on to the file behind the descriptor, which must not be
// replaced: the descriptor is the one to write through.
int ownDescriptorOf(const char* path)
{
    std::error_code error;
    const std::filesystem::path ownFolder = std::filesystem::canonical("/proc/self/fd", error);
    if (error)
        return -1;
    std::filesystem::path at = path;
    for (int hop = 0; hop < 40; ++hop) {
        const std::filesystem::path folder = std::filesystem::canonical(at.parent_path(), error);
        if (!error && folder == ownFolder) {
            const std::string name = at.filename().string();
            int descriptor = -1;
            const auto read = std::from_chars(name.data(), name.data() + name.size(), descriptor);
            return read.ec == std::errc() && read.ptr == name.data() + name.size() ? descriptor : -1;
        }
        if (!std::filesystem::is_symlink(at, error))
            return -1;
        const std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error)
            return -1;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return -1;
}

// The rename is an entry of the folder: until the folder is on the disk, a
// crash can bring back the old file. A folder that cannot be read cannot be
// opened to be synced; a file system that cannot sync folders says EINVAL.
bool syncFolderOf(const char* path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

}  // namespace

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

bool platformMayReplace(const char* targetPath)
{
    // Asked as opening the file for writing would ask it, with the effective ids.
    return ::faccessat(AT_FDCWD, targetPath, W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

namespace {

// Gives the new file the owner and group of the one it replaces, as far as the
// user may: root both, another user a group it belongs to. False when neither.
bool keepOwnerAndGroup(int fd, const struct stat& target)
{
    return ::fchown(fd, target.st_uid, target.st_gid) == 0 ||
           ::fchown(fd, static_cast<uid_t>(-1), target.st_gid) == 0;
}

}  // namespace

std::FILE* platformCreateNewFile(const char* path, const char* likePath, bool& nameTaken)
{
    nameTaken = false;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        nameTaken = errno == EEXIST;
        return nullptr;
    }
    // A save keeps the owner, group and mode of the file it replaces, as far
    // as the user may give them; a new file gets the usual ones.
    struct stat like;
    if (::stat(likePath, &like) == 0) {
        keepOwnerAndGroup(fd, like);
        ::fchmod(fd, like.st_mode & 07777);
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(path);
    }
    return file;
}

std::FILE* platformOpenForOverwrite(const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    std::FILE* file = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::fdopen(fd, "wb") : nullptr;
    if (!file)
        ::close(fd);
    return file;
}

bool platformTruncateHere(std::FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
    const off_t end = ::lseek(::fileno(file), 0, SEEK_CUR);
    return end >= 0 && ::ftruncate(::fileno(file), end) == 0;
}

unsigned long platformProcessId() { return static_cast<unsigned long>(::getpid()); }

bool platformSyncFile(std::FILE* file)
{
    return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

bool platformReplaceFile(const char* sourcePath, const char* targetPath)
{
    return std::rename(sourcePath, targetPath) == 0 && syncFolderOf(targetPath);
}

bool platformIsSpecialFile(const char* path)
{
    struct stat info;
    return ownDescriptorOf(path) >= 0 ||
           (::stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode));
}

std::FILE* platformOpenInPlace(const char* path)
{
    const int descriptor = ownDescriptorOf(path);
    if (descriptor < 0)
        return std::fopen(path, "wb");
    // A copy shares the descriptor's offset and its append mode, and opening
    // it truncates nothing.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        return nullptr;
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return nullptr;
    std::FILE* file = ::fdopen(copy, "wb");
    if (!file)
        ::close(copy);
    return file;
}
