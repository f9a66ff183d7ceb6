#include "files/pendingfile.h"

#include "platform/platform.h"

namespace {

// Creates a new, empty file for writing beside target, under a name no other
// file has, with the target's permissions; its path goes to createdPath.
std::FILE* createFileBeside(const std::string& target, std::string& createdPath)
{
    const std::string stem = target + ".tmp" + std::to_string(platformProcessId()) + "-";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        createdPath = stem + std::to_string(attempt);
        bool nameTaken = false;
        std::FILE* file = platformCreateNewFile(createdPath.c_str(), target.c_str(), nameTaken);
        if (file || !nameTaken)
            return file;
    }
    return nullptr;
}

}  // namespace

PendingFile::PendingFile(const std::string& target)
{
    if (platformIsSpecialFile(target.c_str())) {
        target_ = target;
        file_ = std::fopen(target_.c_str(), "wb");
        return;
    }
    target_ = platformWriteTarget(target.c_str());
    if (!platformMayReplace(target_.c_str()))
        return;
    file_ = createFileBeside(target_, temporary_);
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
