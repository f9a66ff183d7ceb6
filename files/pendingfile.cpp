#include "files/pendingfile.h"

#include "platform/platform.h"

PendingFile::PendingFile(const std::string& target)
{
    if (platformIsSpecialFile(target.c_str())) {
        target_ = target;
        file_ = std::fopen(target_.c_str(), "wb");
        return;
    }
    target_ = platformWriteTarget(target.c_str());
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
    written = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    if (temporary_.empty())
        return written;
    if (!written || !platformReplaceFile(temporary_.c_str(), target_.c_str()))
        return false;
    temporary_.clear();
    return true;
}
