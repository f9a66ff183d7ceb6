#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// A file that takes its target's place only when it is committed: the bytes
// go to a new file beside the target, which commit renames over it and which
// is removed if the owner goes without committing. So a run that fails
// leaves no part of its file behind, and an existing file stays as it was. A
// file the user may not write is refused, as opening it for writing would be.
// A device, a pipe or a descriptor the process holds (/dev/stdout) is written
// in place, and a link is written through. A file in a folder that takes no
// new file from the user is overwritten in place where the user may write
// it, and cut off at the end of the new bytes.
class PendingFile {
public:
    explicit PendingFile(const std::string& target);
    // Writes through the file `beside` (in the target's folder) instead of
    // one of its own making: a run that goes on later from a checkpoint
    // continues the same bytes. With keep = 0 the file starts empty; else it
    // is cut back to its first `keep` bytes and written on from there, and
    // not opened when it is shorter.
    PendingFile(const std::string& target, const std::string& beside, std::uint64_t keep);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // False when the file could not be created.
    bool isOpen() const { return file_ != nullptr; }
    // True when the bytes go straight to the target, which no commit can take back.
    bool writesInPlace() const { return temporary_.empty(); }
    std::FILE* stream() const { return file_; }
    // Ends the writing: flushes, syncs and closes the file, leaving it beside
    // its target (a file written in place has then had all its bytes). False
    // when any write failed. Several outputs are finished first and
    // committed only when all of them are, so a failed one changes no target.
    bool finish();
    // Finishes the file and puts it in place; false when any write failed or
    // it could not be put there.
    bool commit();
    // Leaves the file beside its target when the owner goes without
    // committing, for a later run to continue.
    void keepWhenDropped() { kept_ = true; }

private:
    std::string target_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool overwrite_ = false;
    bool finished_ = false;
    bool kept_ = false;
};

// Writes text as the whole of the file at path through a PendingFile; false
// when it could not be written.
bool writeWholeFile(const std::string& path, const std::string& text);
