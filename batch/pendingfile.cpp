/*
 * Writes a file so that it appears whole or not at all. The constructor opens a temporary beside
 * the place the path's links lead to, commit flushes it, syncs it and puts it over the target, and
 * the destructor closes and deletes whatever was not committed. Folders are refused, and special
 * files are written in place with no temporary.
 */
#include "batch/pendingfile.h"

#include <filesystem>

#include "platform/platform.h"

std::string linkTarget(const std::string& path)
{
    // Followed hop by hop, so that a link to a file not yet made leads there too.
    std::filesystem::path target = path;
    std::error_code error;
    for (int hop = 0; hop < 40 && std::filesystem::is_symlink(target, error); ++hop) {
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error)
            break;
        // A relative link is read against the folder that holds the link.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.string();
}

PendingFile::PendingFile(const std::string& target)
{
    // A folder could not be replaced at the end; better to know now.
    std::error_code ignored;
    if (std::filesystem::is_directory(target, ignored))
        return;
    if (platformIsSpecialFile(target.c_str())) {
        target_ = target;
        file_ = std::fopen(target_.c_str(), "wb");
        return;
    }
    target_ = linkTarget(target);
    file_ = platformCreateFileBeside(target_.c_str(), temporary_);
    if (!file_)
        temporary_.clear();
}

PendingFile::~PendingFile()
{
    if (file_)
        std::fclose(file_);
    if (!temporary_.empty())
        std::remove(temporary_.c_str());
}

bool PendingFile::commit()
{
    if (!file_)
        return false;
    bool written = !std::ferror(file_) && std::fflush(file_) == 0;
    if (!temporary_.empty())
        written = written && platformSyncFile(file_);
    // fclose comes first in the test so it runs even when an earlier step failed.
    written = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    if (temporary_.empty())
        return written;
    if (!written || !platformReplaceFile(temporary_.c_str(), target_.c_str()))
        return false;
    temporary_.clear();
    return true;
}
