#include "files/pendingfile.h"

#include <algorithm>
#include <cerrno>

#include "platform/platform.h"

namespace {

// The path of a file beside `target` for the given attempt: "~" and digits,
// or one digit, never longer than the target's own name nor than 8
// characters, so that a path as long as the system allows can still be saved
// through its temporary file. Digits make no device name on Windows. The
// attempts 0, 1, ... give different names until all of that length are used.
std::string temporaryPathBeside(const std::string& target, unsigned seed, unsigned attempt)
{
    const std::size_t nameStart = target.find_last_of("/\\") + 1;  // 0 when there is no folder
    const std::size_t length = std::min<std::size_t>(8, std::max<std::size_t>(1, target.size() - nameStart));
    const std::size_t digits = length == 1 ? 1 : length - 1;
    unsigned long long limit = 1;
    for (std::size_t k = 0; k < digits; ++k)
        limit *= 10;
    // 7919 has no factor 2 or 5, so successive attempts step through every number below limit.
    std::string number = std::to_string((seed + attempt * 7919ull) % limit);
    number.insert(0, digits - number.size(), '0');
    return target.substr(0, nameStart) + (length == 1 ? "" : "~") + number;
}

// Creates a new, empty file for writing beside target, under a name no other
// file has, with the target's permissions; its path goes to createdPath.
std::FILE* createFileBeside(const std::string& target, std::string& createdPath)
{
    static unsigned saves = 0;
    const unsigned seed = static_cast<unsigned>(platformProcessId()) * 2654435761u + saves++;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        createdPath = temporaryPathBeside(target, seed, attempt);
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
        file_ = platformOpenInPlace(target_.c_str());
        return;
    }
    target_ = platformWriteTarget(target.c_str());
    if (!platformMayReplace(target_.c_str()))
        return;
    file_ = createFileBeside(target_, temporary_);
    if (file_)
        return;
    temporary_.clear();
    // A folder that takes no new file from the user may still hold a file the
    // user may write: that is written in place, as a direct write would. Only
    // then: where a file could not be made for another reason (a full disk),
    // the target stays as it was.
    if (errno == EACCES)
        file_ = platformOpenForOverwrite(target_.c_str());
    overwrite_ = file_ != nullptr;
}

PendingFile::PendingFile(const std::string& target, const std::string& beside, std::uint64_t keep)
    : target_(platformWriteTarget(target.c_str())), kept_(keep > 0)
{
    file_ = std::fopen(beside.c_str(), keep ? "r+b" : "wb");
    if (!file_)
        return;
    temporary_ = beside;
    const long size = std::fseek(file_, 0, SEEK_END) == 0 ? std::ftell(file_) : -1;
    const bool cut = size >= 0 && std::uint64_t(size) >= keep && std::fseek(file_, long(keep), SEEK_SET) == 0 &&
                     platformTruncateHere(file_);
    if (!cut) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

PendingFile::~PendingFile()
{
    if (file_)
        std::fclose(file_);
    if (!temporary_.empty() && !kept_)
        std::remove(temporary_.c_str());
}

bool PendingFile::finish()
{
    if (!file_)
        return finished_;
    bool written = !std::ferror(file_) && std::fflush(file_) == 0;
    if (overwrite_)
        written = written && platformTruncateHere(file_);
    if (!temporary_.empty() || overwrite_)
        written = written && platformSyncFile(file_);
    finished_ = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    return finished_;
}

bool PendingFile::commit()
{
    if (!finish())
        return false;
    if (temporary_.empty())
        return true;
    if (!platformReplaceFile(temporary_.c_str(), target_.c_str()))
        return false;
    temporary_.clear();
    return true;
}

bool writeWholeFile(const std::string& path, const std::string& text)
{
    PendingFile file(path);
    return file.isOpen() && std::fwrite(text.data(), 1, text.size(), file.stream()) == text.size() && file.commit();
}
