// POSIX file operations of the platform seam: where a write through a link
// goes, whether the user may write the target, creating a file under a name
// not yet taken, flushing to disk and the atomic rename that replaces the
// target, with its folder synced.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace {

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
    return ::stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}
