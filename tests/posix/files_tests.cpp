/*
 * Checks that saving a lattice file syncs the written file, renames it into place and then syncs
 * its folder, in that order. The __wrap_ functions take the place of fsync and rename under the
 * linker's --wrap scheme: each records its call in `calls` and then passes on to the real
 * function. The fsync wrapper can fail a folder's sync with `folderSyncError`, and SetUp clears
 * both before every test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "../temp_folder.h"
#include "files/latticefile.h"
#include "model/ownedlattice.h"

namespace {

// The calls of fsync and rename, in order: "fsync file", "fsync folder" and
// "rename"; and the error a folder's fsync gives, 0 for none.
std::vector<std::string> calls;
int folderSyncError = 0;

}  // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char* from, const char* to);

extern "C" int __wrap_fsync(int fd)
{
    struct stat info;
    // fstat tells a folder from a file; if fstat fails, the call is logged as a file's sync.
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    calls.push_back(folder ? "fsync folder" : "fsync file");
    // Only a folder's sync is failed. errno is set as a failing call would set it, and the real
    // fsync is not run.
    if (folder && folderSyncError != 0) {
        errno = folderSyncError;
        return -1;
    }
    return __real_fsync(fd);
}

extern "C" int __wrap_rename(const char* from, const char* to)
{
    calls.push_back("rename");
    return __real_rename(from, to);
}

namespace {

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        folderSyncError = 0;
    }

    bool save(const std::string& path) { return writeLatticeFile(path.c_str(), 2, 1, lattice.cells); }

    OwnedLattice lattice{2, 1};
    TempFolder folder;
};

TEST_F(SafeSave, SyncsTheFileThenRenamesThenSyncsTheFolder)
{
    writeBytes(folder.file("keep.spn"), "old");
    ASSERT_TRUE(save(folder.file("keep.spn")));
    EXPECT_EQ(calls, (std::vector<std::string>{"fsync file", "rename", "fsync folder"}));
    // The old contents are replaced whole: each of the two cells is written as a digit followed by
    // a space, with CRLF line ends.
    EXPECT_EQ(readBytes(folder.file("keep.spn")), "W = 2, H = 1\r\n0 0 \r\n");
    // Only the target remains, so no temporary file is left beside it.
    EXPECT_EQ(folder.listing(), "keep.spn;");
}

TEST_F(SafeSave, AFolderThatCannotBeSyncedFailsTheSaveUnlessItsFileSystemCannotSyncFolders)
{
    const struct Case {
        int error;
        bool saved;
    } cases[] = {{EIO, false}, {ENOSPC, false}, {EINVAL, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        calls.clear();
        folderSyncError = c.error;
        EXPECT_EQ(save(folder.file("new.spn")), c.saved);
        // The folder's sync is the last call, after the rename, so the file is in place even when
        // the save reports failure.
        EXPECT_EQ(calls.back(), "fsync folder");
        EXPECT_EQ(folder.listing(), "new.spn;");
    }
}

}  // namespace
